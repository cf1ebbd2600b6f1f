#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "dedup/record_keys.h"

namespace citeweld {

/// How many records after it each record is compared with in an order.
inline constexpr std::size_t kCandidateWindow = 6;

/// The orders ForEachCandidatePair goes through, one at a time.
inline constexpr int kCandidateOrders = 6;

/// Calls `visit(a, b)`, a < b numbering records in input order, for the
/// pairs worth judging in one order (0 to kCandidateOrders - 1), never all
/// pairs; the orders together are:
/// - neighbours in the order of the titles' kept words, so that titles
///   alike at their start, or one the other's start, stand together (short
///   and generic titles left out);
/// - records that share a key: the DOI, the PMID, the accession number,
///   the title's last four words (titles alike at their end), or the place
///   (first author, year, volume and start page).
/// Within a title or a key, records stand in the order of their first
/// author and year, and each is paired with the kCandidateWindow after it.
/// A pair may be visited in several orders. Sorting makes it n log n.
void ForEachCandidatePair(const RecordStore& store, int order,
                          const std::function<void(std::uint32_t, std::uint32_t)>& visit);

}  // namespace citeweld
