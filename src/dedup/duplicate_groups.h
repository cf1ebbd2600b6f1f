#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dedup/match_rule.h"
#include "dedup/record_keys.h"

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
  /// The records in the group of `record`.
  std::uint32_t Size(std::uint32_t record) { return size_[Find(record)]; }

  /// Joins the groups of `a` and `b`; what keeps them apart, or kNone when
  /// they are one group now.
  Obstacle Join(std::uint32_t a, std::uint32_t b, const RecordStore& store);

 private:
  std::vector<std::uint32_t> parent_;
  std::vector<std::uint32_t> next_;  // the members of a group as a ring
  std::vector<std::uint32_t> size_;
};

}  // namespace citeweld
