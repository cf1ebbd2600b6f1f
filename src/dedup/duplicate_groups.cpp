#include "dedup/duplicate_groups.h"

#include <numeric>
#include <utility>

#include "dedup/pair_rules.h"

namespace citeweld {

DuplicateGroups::DuplicateGroups(std::size_t records)
    : parent_(records), next_(records), size_(records, 1) {
  std::iota(parent_.begin(), parent_.end(), 0u);
  std::iota(next_.begin(), next_.end(), 0u);
}

std::uint32_t DuplicateGroups::Find(std::uint32_t record) {
  std::uint32_t root = record;
  while (parent_[root] != root) root = parent_[root];
  while (parent_[record] != root) record = std::exchange(parent_[record], root);
  return root;
}

Obstacle DuplicateGroups::Join(std::uint32_t a, std::uint32_t b, const RecordStore& store) {
  std::uint32_t x = Find(a);
  std::uint32_t y = Find(b);
  if (x == y) return Obstacle::kNone;
  std::uint32_t one = x;
  do {
    const RecordKeys& keys = store[one];
    std::uint32_t other = y;
    do {
      const Obstacle conflict = HardConflict(CompareKeys(keys, store[other]));
      if (conflict != Obstacle::kNone) return conflict;
      other = next_[other];
    } while (other != y);
    one = next_[one];
  } while (one != x);
  if (size_[x] < size_[y]) std::swap(x, y);
  parent_[y] = x;
  size_[x] += size_[y];
  std::swap(next_[x], next_[y]);  // one ring of both
  return Obstacle::kNone;
}

}  // namespace citeweld
