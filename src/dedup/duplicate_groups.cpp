#include "dedup/duplicate_groups.h"

#include <algorithm>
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

std::vector<std::size_t> DuplicateGroups::JoinInTurn(const std::vector<std::array<std::uint32_t, 2>>& pairs,
                                                     const RecordStore& store, WorkThreads& threads) {
  // The chains: records linked by the pairs, whatever conflicts.
  std::vector<std::uint32_t> chain(parent_.size());
  std::iota(chain.begin(), chain.end(), 0u);
  const auto find = [&chain](std::uint32_t record) {
    while (chain[record] != record) record = chain[record] = chain[chain[record]];
    return record;
  };
  for (const auto& [a, b] : pairs) {
    const std::uint32_t x = find(a);
    const std::uint32_t y = find(b);
    if (x != y) chain[std::max(x, y)] = std::min(x, y);
  }
  // Each task joins the pairs of its chains in turn; no two tasks touch one
  // record.
  const std::size_t tasks = threads.Size() == 1 ? 1 : threads.Size() * 4;
  std::vector<std::uint32_t> task_of(pairs.size());
  for (std::size_t p = 0; p < pairs.size(); ++p) task_of[p] = static_cast<std::uint32_t>(find(pairs[p][0]) % tasks);
  chain = {};
  std::vector<std::vector<std::size_t>> conflicts(tasks);
  threads.Run(tasks, [&](std::size_t task) {
    for (std::size_t p = 0; p < pairs.size(); ++p) {
      if (task_of[p] == task && Join(pairs[p][0], pairs[p][1], store) != Obstacle::kNone) conflicts[task].push_back(p);
    }
  });
  std::vector<std::size_t> all;
  for (const std::vector<std::size_t>& some : conflicts) all.insert(all.end(), some.begin(), some.end());
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace citeweld
