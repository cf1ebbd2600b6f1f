#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dedup/match_keys.h"
#include "dedup/match_record.h"
#include "dedup/match_rule.h"
#include "dedup/record_keys.h"
#include "dedup/title_key.h"

namespace citeweld {

/// Where the matcher put one record.
struct MatchPlacement {
  std::uint32_t group = 0;            ///< from 1, in the order of the groups' kept records; 0: none
  bool kept = false;                  ///< the group's first record in input order
  MatchRule rule = MatchRule::kNone;  ///< the strongest rule joining it to a record of its group
};

/// Two records that look alike but are not in one group: the rule they
/// nearly met and what kept them apart. Records are numbered from 0 in
/// input order.
struct PossiblePair {
  std::uint32_t first = 0;   ///< the earlier record
  std::uint32_t second = 0;  ///< the later one
  MatchRule rule = MatchRule::kNone;
  Obstacle obstacle = Obstacle::kNone;  ///< kClaimed: each is in a group, and the groups conflict
};

/// The possible pair's rule and obstacle in words: "title, year and first
/// author; volumes differ".
std::string PossibleWords(const PossiblePair& pair);

/// What the matcher found among all the records it took.
struct MatchResult {
  std::vector<MatchPlacement> records;  ///< one per record, in input order
  std::vector<PossiblePair> possible;   ///< by first record, then second; no pair twice
  std::uint32_t groups = 0;             ///< groups of two records or more
  /// Records in a group but not kept, by the rule that joined them.
  std::array<std::uint64_t, kMatchRules> removed_by_rule{};
};

/// Finds the records that are the same work across downloads. Takes the
/// records one at a time, in input order (the downloads in the order given,
/// each in file order), keeps at most kBytesPerRecord of each, and finds the
/// groups once all are in. A record's keys can be made apart from the
/// matcher, on any thread (MatchKeyMaker), and taken in order (Take): Add
/// does both. Knows nothing of files or options.
class DuplicateMatcher {
 public:
  static_assert(sizeof(RecordKeys) + RecordKeys::kTitleBytes <= 240, "the README states 240 bytes a record");
  /// The most the matcher keeps per record while records come in: its
  /// keys and up to RecordKeys::kTitleBytes of its title's words.
  static constexpr std::size_t kBytesPerRecord = sizeof(RecordKeys) + RecordKeys::kTitleBytes;
  /// What Finish needs besides, at most, per record (one order's entries
  /// and room to merge their sorted parts; later the groups, each record's
  /// group and its placement) and per pair that matches or nearly does (the
  /// pairs, an order's pairs with their room to grow, and room to merge
  /// them).
  static constexpr std::size_t kFinishBytesPerRecord = 48;
  static constexpr std::size_t kFinishBytesPerPair = 48;

  /// A matcher whose Finish judges on `threads` threads (0: one per
  /// hardware thread, at most WorkThreads::kMaxThreads; 1: the calling
  /// thread alone). The result is the same whatever their number.
  explicit DuplicateMatcher(std::size_t threads = 0);

  /// Takes the next record; its views need not outlive the call.
  void Add(const MatchRecord& record);
  /// Takes the next record's keys from the start of `bytes`, as a
  /// MatchKeyMaker appended them; returns their size (MatchKeysSize).
  std::size_t Take(std::string_view bytes);
  /// The records taken so far.
  std::size_t Size() const { return store_.Size(); }
  /// The bytes held for the records so far.
  std::size_t KeptBytes() const { return store_.Bytes(); }

  /// Judges the records taken: the groups, each record's place in them,
  /// and the possible pairs.
  MatchResult Finish() const;

 private:
  std::size_t threads_;
  RecordStore store_;
  MatchKeyMaker maker_;  // for Add
  std::string keys_;     // the keys Add made
};

}  // namespace citeweld
