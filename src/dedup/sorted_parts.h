#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "dedup/work_threads.h"

namespace citeweld {

/// Items worth a part of their own when sorting on threads.
inline constexpr std::size_t kLeastPart = std::size_t{1} << 13;

/// One sorted vector of the items of `parts`, each already sorted by
/// `less`, made on the threads: the items are cut into ranges of the order
/// (by splitters sampled from the parts), and each range is gathered from
/// every part and merged on a thread of its own. With `less` a total order
/// (no two items equal) the result is the one order, whatever the threads.
/// Empties `parts`; needs room for one copy of the items.
template <typename T, typename Less>
std::vector<T> MergeSortedParts(std::vector<std::vector<T>>& parts, Less less, WorkThreads& threads) {
  std::size_t total = 0;
  for (const std::vector<T>& part : parts) total += part.size();
  const std::size_t ranges = std::min(threads.Size() * 2, std::max<std::size_t>(total / kLeastPart, 1));
  if (parts.size() == 1) {
    std::vector<T> all = std::move(parts.front());
    parts.clear();
    return all;
  }
  if (ranges == 1) {
    std::vector<T> all;
    all.reserve(total);
    std::vector<std::size_t> bounds(1, 0);
    for (std::vector<T>& part : parts) {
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
  for (const std::vector<T>& part : parts) {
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
  std::vector<T> all(total);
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
template <typename T, typename Less>
void SortOnThreads(std::vector<T>& items, Less less, WorkThreads& threads) {
  const std::size_t count = std::min(threads.Size(), std::max<std::size_t>(items.size() / kLeastPart, 1));
  if (count == 1) {
    std::sort(items.begin(), items.end(), less);
    return;
  }
  std::vector<std::vector<T>> parts(count);
  threads.Run(count, [&](std::size_t p) {
    parts[p].assign(items.begin() + static_cast<std::ptrdiff_t>(items.size() * p / count),
                    items.begin() + static_cast<std::ptrdiff_t>(items.size() * (p + 1) / count));
    std::sort(parts[p].begin(), parts[p].end(), less);
  });
  items = {};
  items = MergeSortedParts(parts, less, threads);
}

}  // namespace citeweld
