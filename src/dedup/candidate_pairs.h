#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <bit>
#include <vector>

#include "dedup/record_keys.h"
#include "dedup/sorted_parts.h"
#include "dedup/work_threads.h"

namespace citeweld {

/// How many records after it each record is compared with in an order.
inline constexpr std::size_t kCandidateWindow = 6;

/// How many entries ahead CandidateOrder::Visit asks for a record's keys.
inline constexpr std::size_t kReadAhead = 16;

/// The orders of CandidateOrder, judged one after another.
inline constexpr int kCandidateOrders = 6;

/// The records in one order that brings likely pairs together, for the
/// pairs worth judging, never all pairs; the orders together are:
/// - neighbours in the order of the titles' kept words, so that titles
///   alike at their start, or one the other's start, stand together (short
///   and generic titles left out);
/// - records that share a key: the DOI, the PMID, the accession number,
///   the title's last four words (titles alike at their end), or the place
///   (first author, year, volume and start page).
/// Within a title or a key, records stand in the order of their first
/// author and year, and each is paired with the kCandidateWindow after it.
/// A pair may be visited in several orders. Sorting makes it n log n.
class CandidateOrder {
 public:
  /// Sorts the records of `order` (0 to kCandidateOrders - 1) on `threads`;
  /// the order is the same whatever the threads.
  CandidateOrder(const RecordStore& store, int order, WorkThreads& threads);

  /// The parts of the order, to visit side by side.
  std::size_t Parts() const { return bounds_.size() - 1; }
  /// Calls `visit(a, b)`, a < b numbering records in input order, for the
  /// order's pairs whose earlier record in the order stands in `part`: the
  /// parts together visit each pair of the order once. Thread-safe.
  template <typename Visitor>
  void Visit(std::size_t part, Visitor&& visit) const {
    for (std::size_t p = bounds_[part]; p < bounds_[part + 1]; ++p) {
      // The records' keys are read some neighbours ahead, their titles a
      // few: reads in input order would miss the caches.
      if (p + kReadAhead < entries_.size()) store_.Prefetch(entries_[p + kReadAhead].record);
      if (p + kReadAhead / 2 < entries_.size()) store_.PrefetchTitle(entries_[p + kReadAhead / 2].record);
      for (std::size_t q = p + 1; q < entries_.size() && q <= p + kCandidateWindow; ++q) {
        // Records that share a key stand together. Titles that part within
        // their first bytes are alike, if at all, at their end, which the
        // key of their last words finds; past the first such neighbour, the
        // titles after it part as early.
        if (titles_ ? !SameStart(entries_[p].key, entries_[q].key) : entries_[q].key != entries_[p].key) break;
        visit(std::min(entries_[p].record, entries_[q].record), std::max(entries_[p].record, entries_[q].record));
      }
    }
  }

 private:
  struct Entry {
    std::uint64_t key;          // the shared key, or a title's first eight bytes
    std::uint64_t more;         // a title's next eight bytes; 0 for a key
    std::uint32_t author_year;  // to order records within a title or key
    std::uint32_t record;
  };
  void Gather(const RecordStore& store, int order, WorkThreads& threads);
  /// True when two titles share their first bytes, up to eight, from their
  /// first eight bytes as numbers (Entry::key): the bytes that are not 0,
  /// as folded words hold no 0 byte.
  static bool SameStart(std::uint64_t a, std::uint64_t b) {
    const int past = std::max(std::countr_zero(a), std::countr_zero(b)) / 8;  // of the eight, past the shorter
    return past >= 8 || (a ^ b) >> (8 * past) == 0;
  }

  const RecordStore& store_;
  const bool titles_;
  Items<Entry> entries_;
  std::vector<std::size_t> bounds_;  // of the parts, in entries_
};

}  // namespace citeweld
