#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "dedup/work_threads.h"

namespace citeweld {

/// Allocates as std::allocator does, but leaves an item without
/// initialisers unset where a vector grows without a value: for vectors
/// that the threads then write whole, which the calling thread would
/// otherwise clear first, alone.
template <typename T>
struct LeftUnset : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = LeftUnset<U>;
  };
  LeftUnset() = default;
  template <typename U>
  LeftUnset(const LeftUnset<U>&) noexcept {}
  template <typename U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

/// A vector of items that LeftUnset leaves unset as it grows.
template <typename T>
using Items = std::vector<T, LeftUnset<T>>;

/// Items worth a part of their own when sorting on threads.
inline constexpr std::size_t kLeastPart = std::size_t{1} << 13;

/// One sorted vector of the items of `parts`, each already sorted by
/// `less`, made on the threads: the items are cut into ranges of the order
/// (by splitters sampled from the parts), and each range is gathered from
/// every part and merged on a thread of its own. With `less` a total order
/// (no two items equal) the result is the one order, whatever the threads.
/// Empties `parts`; needs room for one copy of the items. `Vector` is a
/// std::vector or Items of them.
template <typename Vector, typename Less>
Vector MergeSortedParts(std::vector<Vector>& parts, Less less, WorkThreads& threads) {
  using T = typename Vector::value_type;
  std::size_t total = 0;
  for (const Vector& part : parts) total += part.size();
  const std::size_t ranges = std::min(threads.Size() * 2, std::max<std::size_t>(total / kLeastPart, 1));
  if (parts.size() == 1) {
    Vector all = std::move(parts.front());
    parts.clear();
    return all;
  }
  if (ranges == 1) {
    Vector all;
    all.reserve(total);
    std::vector<std::size_t> bounds(1, 0);
    for (Vector& part : parts) {
      all.insert(all.end(), part.begin(), part.end());
      bounds.push_back(all.size());
      part = {};
    }
    for (std::size_t b = 2; b < bounds.size(); ++b) {
      std::inplace_merge(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(bounds[b - 1]),
                         all.begin() + static_cast<std::ptrdiff_t>(bounds[b]), less);
    }
    parts.clear();
    return all;
  }
  // Splitters: every part's items at even steps, sorted, taken at even steps.
  std::vector<T> samples;
  for (const Vector& part : parts) {
    for (std::size_t s = 1; s < ranges && !part.empty(); ++s) samples.push_back(part[part.size() * s / ranges]);
  }
  std::sort(samples.begin(), samples.end(), less);
  std::vector<T> splitters;
  for (std::size_t r = 1; r < ranges; ++r) splitters.push_back(samples[samples.size() * r / ranges]);
  // cuts[p][r]: where range r begins in part p; each range's place in the whole.
  std::vector<std::vector<std::size_t>> cuts(parts.size());
  std::vector<std::size_t> at(ranges + 1, 0);
  for (std::size_t p = 0; p < parts.size(); ++p) {
    cuts[p].push_back(0);
    for (const T& splitter : splitters) {
      cuts[p].push_back(static_cast<std::size_t>(
          std::lower_bound(parts[p].begin(), parts[p].end(), splitter, less) - parts[p].begin()));
    }
    cuts[p].push_back(parts[p].size());
    for (std::size_t r = 0; r < ranges; ++r) at[r + 1] += cuts[p][r + 1] - cuts[p][r];
  }
  for (std::size_t r = 0; r < ranges; ++r) at[r + 1] += at[r];
  Vector all(total);  // Items: each range's task writes its own
  threads.Run(ranges, [&](std::size_t r) {
    auto to = all.begin() + static_cast<std::ptrdiff_t>(at[r]);
    const auto begin = to;
    std::vector<std::ptrdiff_t> bounds(1, 0);
    for (std::size_t p = 0; p < parts.size(); ++p) {
      to = std::copy(parts[p].begin() + static_cast<std::ptrdiff_t>(cuts[p][r]),
                     parts[p].begin() + static_cast<std::ptrdiff_t>(cuts[p][r + 1]), to);
      bounds.push_back(to - begin);
    }
    // Two runs at a time, until one is left.
    while (bounds.size() > 2) {
      std::vector<std::ptrdiff_t> fewer(1, 0);
      for (std::size_t b = 2; b < bounds.size(); b += 2) {
        std::inplace_merge(begin + bounds[b - 2], begin + bounds[b - 1], begin + bounds[b], less);
        fewer.push_back(bounds[b]);
      }
      if (fewer.back() != bounds.back()) fewer.push_back(bounds.back());
      bounds = std::move(fewer);
    }
  });
  parts.clear();
  return all;
}

/// Sorts `items` as std::sort does, in parts on the threads, then merged
/// (MergeSortedParts): the same order whatever the threads when `less` is
/// a total order.
template <typename Vector, typename Less>
void SortOnThreads(Vector& items, Less less, WorkThreads& threads) {
  const std::size_t count = std::min(threads.Size(), std::max<std::size_t>(items.size() / kLeastPart, 1));
  if (count == 1) {
    std::sort(items.begin(), items.end(), less);
    return;
  }
  std::vector<Vector> parts(count);
  threads.Run(count, [&](std::size_t p) {
    parts[p].assign(items.begin() + static_cast<std::ptrdiff_t>(items.size() * p / count),
                    items.begin() + static_cast<std::ptrdiff_t>(items.size() * (p + 1) / count));
    std::sort(parts[p].begin(), parts[p].end(), less);
  });
  items = {};
  items = MergeSortedParts(parts, less, threads);
}

}  // namespace citeweld
