#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dedup/match_rule.h"
#include "dedup/record_keys.h"
#include "dedup/work_threads.h"

namespace citeweld {

/// Records joined into groups, no two records of a group in conflict
/// (HardConflict): two groups join only when no record of one conflicts
/// with a record of the other, so that a chain of matches never puts two
/// records with different DOIs, volumes or start pages together. Joining
/// groups of s and t records costs s * t comparisons of their keys.
class DuplicateGroups {
 public:
  explicit DuplicateGroups(std::size_t records);

  /// The record that stands for the group of `record`.
  std::uint32_t Find(std::uint32_t record);
  /// The record that stands for the group of `record`, found without
  /// shortening the way: safe on several threads while no group joins.
  std::uint32_t Root(std::uint32_t record) const {
    while (parent_[record] != record) record = parent_[record];
    return record;
  }
  /// The records in the group that `root` stands for (Root).
  std::uint32_t SizeOfRoot(std::uint32_t root) const { return size_[root]; }
  /// The records in the group of `record`.
  std::uint32_t Size(std::uint32_t record) { return size_[Find(record)]; }

  /// Joins the groups of `a` and `b`; what keeps them apart, or kNone when
  /// they are one group now.
  Obstacle Join(std::uint32_t a, std::uint32_t b, const RecordStore& store);

  /// Joins the groups of each pair in turn, as Join would one pair after
  /// another, on the threads: pairs that no chain of pairs links are
  /// joined side by side, each chain's in turn, so that the groups are the
  /// same whatever the threads. Returns the pairs (their places in `pairs`,
  /// in order) whose groups conflicted.
  std::vector<std::size_t> JoinInTurn(const std::vector<std::array<std::uint32_t, 2>>& pairs,
                                      const RecordStore& store, WorkThreads& threads);

 private:
  std::vector<std::uint32_t> parent_;
  std::vector<std::uint32_t> next_;  // the members of a group as a ring
  std::vector<std::uint32_t> size_;
};

}  // namespace citeweld
