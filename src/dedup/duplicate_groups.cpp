#include "dedup/duplicate_groups.h"

#include <algorithm>
#include <atomic>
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

namespace {

// Records in chains, the pairs linking them joined on several threads at
// once: every link leads to a record of a lower number, so that each chain
// ends, whatever the order of the links, at its lowest-numbered record.
class Chains {
 public:
  explicit Chains(std::size_t records) : link_(records) {}
  void Start(std::size_t from, std::size_t to) {
    for (std::size_t r = from; r < to; ++r) link_[r].store(static_cast<std::uint32_t>(r), std::memory_order_relaxed);
  }
  std::uint32_t Find(std::uint32_t record) {
    for (;;) {
      std::uint32_t up = link_[record].load(std::memory_order_relaxed);
      if (up == record) return record;
      const std::uint32_t above = link_[up].load(std::memory_order_relaxed);
      if (above != up) link_[record].compare_exchange_weak(up, above, std::memory_order_relaxed);
      record = above;
    }
  }
  void Link(std::uint32_t a, std::uint32_t b) {
    for (;;) {
      std::uint32_t x = Find(a);
      std::uint32_t y = Find(b);
      if (x == y) return;
      if (x < y) std::swap(x, y);
      // x still ends its chain: it leads to y now; else look again.
      if (link_[x].compare_exchange_strong(x, y, std::memory_order_relaxed)) return;
    }
  }

 private:
  std::vector<std::atomic<std::uint32_t>> link_;
};

// The bounds of part `part` of `parts` of `count` items.
std::size_t PartBound(std::size_t count, std::size_t part, std::size_t parts) { return count * part / parts; }

}  // namespace

std::vector<std::size_t> DuplicateGroups::JoinInTurn(const std::vector<std::array<std::uint32_t, 2>>& pairs,
                                                     const RecordStore& store, WorkThreads& threads) {
  // The chains: records linked by the pairs, whatever conflicts.
  const std::size_t n = parent_.size();
  const std::size_t parts = threads.Size() == 1 ? 1 : threads.Size() * 4;
  std::vector<std::uint32_t> task_of(pairs.size());
  {
    Chains chains(n);
    threads.Run(parts, [&](std::size_t part) { chains.Start(PartBound(n, part, parts), PartBound(n, part + 1, parts)); });
    threads.Run(parts, [&](std::size_t part) {
      for (std::size_t p = PartBound(pairs.size(), part, parts); p < PartBound(pairs.size(), part + 1, parts); ++p) {
        chains.Link(pairs[p][0], pairs[p][1]);
      }
    });
    threads.Run(parts, [&](std::size_t part) {
      for (std::size_t p = PartBound(pairs.size(), part, parts); p < PartBound(pairs.size(), part + 1, parts); ++p) {
        task_of[p] = static_cast<std::uint32_t>(chains.Find(pairs[p][0]) % parts);
      }
    });
  }
  // Each task joins the pairs of its chains in turn; no two tasks touch one
  // record.
  std::vector<std::vector<std::size_t>> conflicts(parts);
  threads.Run(parts, [&](std::size_t task) {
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
