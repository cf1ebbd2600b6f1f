// The matcher: records' keys taken in order, then the groups found on the
// work threads (started in work_threads.cpp), the same on one.
#include "dedup/duplicate_matcher.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <tuple>

#include "dedup/candidate_pairs.h"
#include "dedup/duplicate_groups.h"
#include "dedup/match_keys.h"
#include "dedup/pair_rules.h"
#include "dedup/sorted_parts.h"
#include "dedup/work_threads.h"

namespace citeweld {
namespace {

// A pair the rules matched, or nearly matched.
struct Edge {
  std::uint32_t first;
  std::uint32_t second;
  MatchRule rule;
  PairVerdict::Kind kind;
  Obstacle obstacle;
};

// Records whose groups one task finds.
constexpr std::size_t kRootsPerTask = std::size_t{1} << 14;

bool ByPair(const Edge& a, const Edge& b) { return std::tie(a.first, a.second) < std::tie(b.first, b.second); }
bool SamePair(const Edge& a, const Edge& b) { return a.first == b.first && a.second == b.second; }
bool ByStrength(const Edge& a, const Edge& b) {
  return std::tie(a.rule, a.first, a.second) < std::tie(b.rule, b.first, b.second);
}

// Each record's place in the groups, on the threads: the groups of two
// records or more numbered from 1 in the order of their first records,
// which are kept; each record's rule that of the strongest pair within its
// group that holds it (`merges` are strongest first). Where several
// records bid for a group's first place, or pairs for a record's rule, the
// lowest number wins, whatever the order of the bids; also counts the
// groups and the records removed by rule into `result`.
std::vector<MatchPlacement> Placements(const std::vector<std::uint32_t>& root, const DuplicateGroups& groups,
                                       const Items<Edge>& merges, WorkThreads& threads, MatchResult& result) {
  const std::size_t n = root.size();
  const std::size_t parts = std::max<std::size_t>(n / kRootsPerTask, 1);
  const auto from = [&](std::size_t part, std::size_t count) { return count * part / parts; };
  constexpr std::uint32_t kNone = ~std::uint32_t{0};
  std::vector<std::atomic<std::uint32_t>> least(n);
  const auto bid = [&](std::uint32_t at, std::uint32_t value) {
    std::uint32_t now = least[at].load(std::memory_order_relaxed);
    while (value < now && !least[at].compare_exchange_weak(now, value, std::memory_order_relaxed)) {
    }
  };
  const auto grouped = [&](std::size_t i) { return groups.SizeOfRoot(root[i]) >= 2; };
  const auto each = [&](std::size_t count, const auto& step) {
    threads.Run(parts, [&](std::size_t part) {
      for (std::size_t i = from(part, count); i < from(part + 1, count); ++i) step(i, part);
    });
  };
  each(n, [&](std::size_t i, std::size_t) { least[i].store(kNone, std::memory_order_relaxed); });
  each(n, [&](std::size_t i, std::size_t) {
    if (grouped(i)) bid(root[i], static_cast<std::uint32_t>(i));
  });
  const auto first = [&](std::size_t i) { return grouped(i) && least[root[i]].load(std::memory_order_relaxed) == i; };
  // Each part's first records numbered after those of the parts before.
  std::vector<std::uint32_t> before(parts + 1, 0);
  each(n, [&](std::size_t i, std::size_t part) { before[part + 1] += first(i) ? 1 : 0; });
  for (std::size_t part = 0; part < parts; ++part) before[part + 1] += before[part];
  result.groups = before[parts];
  std::vector<MatchPlacement> placements(n);
  std::vector<std::uint32_t> number(n, 0);  // by the group's root
  each(n, [&](std::size_t i, std::size_t part) {
    if (!first(i)) return;
    placements[i].kept = true;
    number[root[i]] = ++before[part];
  });
  each(n, [&](std::size_t i, std::size_t) {
    if (grouped(i)) placements[i].group = number[root[i]];
  });
  number = {};
  // Each record's strongest pair within its group.
  each(n, [&](std::size_t i, std::size_t) { least[i].store(kNone, std::memory_order_relaxed); });
  each(merges.size(), [&](std::size_t e, std::size_t) {
    const Edge& edge = merges[e];
    if (root[edge.first] != root[edge.second]) return;
    bid(edge.first, static_cast<std::uint32_t>(e));
    bid(edge.second, static_cast<std::uint32_t>(e));
  });
  std::vector<std::array<std::uint64_t, kMatchRules>> removed(parts);
  each(n, [&](std::size_t i, std::size_t part) {
    const std::uint32_t strongest = least[i].load(std::memory_order_relaxed);
    if (strongest != kNone) placements[i].rule = merges[strongest].rule;
    if (placements[i].group != 0 && !placements[i].kept) ++removed[part][static_cast<std::size_t>(placements[i].rule)];
  });
  for (const auto& counts : removed) {
    for (std::size_t r = 0; r < kMatchRules; ++r) result.removed_by_rule[r] += counts[r];
  }
  return placements;
}

}  // namespace

std::string PossibleWords(const PossiblePair& pair) {
  std::string words(RuleWords(pair.rule));
  if (pair.obstacle != Obstacle::kNone) words.append("; ").append(ObstacleWords(pair.obstacle));
  return words;
}

DuplicateMatcher::DuplicateMatcher(std::size_t threads) : threads_(threads) {}

void DuplicateMatcher::Add(const MatchRecord& record) {
  keys_.clear();
  maker_.Append(record, keys_);
  Take(keys_);
}

std::size_t DuplicateMatcher::Take(std::string_view bytes) {
  std::string_view words;
  const RecordKeys keys = ReadMatchKeys(bytes, words);
  store_.Add(keys, words);
  return sizeof(RecordKeys) + words.size();
}

MatchResult DuplicateMatcher::Finish() const {
  WorkThreads threads(threads_);
  const std::size_t n = store_.Size();
  // The pairs the rules match or nearly match, each once: a pair met again
  // in a later order is not judged again. The parts of an order are judged
  // side by side, each into edges of its own, merged in the one order of
  // the pairs.
  Items<Edge> edges;
  for (int order = 0; order < kCandidateOrders; ++order) {
    Items<Edge> added;
    {
      const CandidateOrder candidates(store_, order, threads);
      std::vector<Items<Edge>> found(candidates.Parts());
      threads.Run(candidates.Parts(), [&](std::size_t part) {
        Items<Edge>& judged = found[part];
        candidates.Visit(part, [&](std::uint32_t a, std::uint32_t b) {
          if (a == b || std::binary_search(edges.begin(), edges.end(), Edge{a, b, {}, {}, {}}, ByPair)) return;
          const RecordKeys& x = store_[a];
          const RecordKeys& y = store_[b];
          PairFacts facts = CompareKeys(x, y);
          if (facts.has_titles) CompareTitles(facts, x, store_.Title(a), y, store_.Title(b));
          const PairVerdict verdict = JudgePair(facts);
          if (verdict.kind != PairVerdict::Kind::kApart) {
            judged.push_back({a, b, verdict.rule, verdict.kind, verdict.obstacle});
          }
        });
        std::sort(judged.begin(), judged.end(), ByPair);
      });
      added = MergeSortedParts(found, ByPair, threads);
    }
    added.erase(std::unique(added.begin(), added.end(), SamePair), added.end());
    Items<Edge> all(edges.size() + added.size());
    std::merge(edges.begin(), edges.end(), added.begin(), added.end(), all.begin(), ByPair);
    edges = std::move(all);
  }
  const auto merge = [](const Edge& e) { return e.kind == PairVerdict::Kind::kMerge; };
  Items<Edge> merges;
  merges.reserve(static_cast<std::size_t>(std::count_if(edges.begin(), edges.end(), merge)));
  std::copy_if(edges.begin(), edges.end(), std::back_inserter(merges), merge);
  std::erase_if(edges, merge);  // what is left are the possible pairs
  edges.shrink_to_fit();
  SortOnThreads(merges, ByStrength, threads);

  // Strongest evidence first: a record that two groups would claim goes to
  // the one its strongest match leads to; the other claim is listed.
  DuplicateGroups groups(n);
  std::vector<PossiblePair> possible;
  {
    std::vector<std::array<std::uint32_t, 2>> pairs;
    pairs.reserve(merges.size());
    for (const Edge& e : merges) pairs.push_back({e.first, e.second});
    for (const std::size_t p : groups.JoinInTurn(pairs, store_, threads)) {
      possible.push_back({merges[p].first, merges[p].second, merges[p].rule, Obstacle::kClaimed});
    }
  }
  // Each record's group, as the record that stands for it.
  std::vector<std::uint32_t> root(n);
  threads.Run(std::max<std::size_t>(n / kRootsPerTask, 1), [&](std::size_t task) {
    const std::size_t tasks = std::max<std::size_t>(n / kRootsPerTask, 1);
    for (std::size_t i = n * task / tasks; i < n * (task + 1) / tasks; ++i) {
      root[i] = groups.Root(static_cast<std::uint32_t>(i));
    }
  });
  // One claim for each two groups that conflict: its strongest.
  const auto groups_of = [&](const PossiblePair& p) {
    const std::uint32_t x = root[p.first];
    const std::uint32_t y = root[p.second];
    return std::pair(std::min(x, y), std::max(x, y));
  };
  std::stable_sort(possible.begin(), possible.end(),
                   [&](const PossiblePair& a, const PossiblePair& b) { return groups_of(a) < groups_of(b); });
  possible.erase(std::unique(possible.begin(), possible.end(),
                             [&](const PossiblePair& a, const PossiblePair& b) { return groups_of(a) == groups_of(b); }),
                 possible.end());
  for (const Edge& e : edges) possible.push_back({e.first, e.second, e.rule, e.obstacle});
  edges = {};

  MatchResult result;
  result.records = Placements(root, groups, merges, threads, result);
  merges = {};

  std::erase_if(possible, [&](const PossiblePair& p) { return root[p.first] == root[p.second]; });
  std::sort(possible.begin(), possible.end(), [](const PossiblePair& a, const PossiblePair& b) {
    return std::tie(a.first, a.second, a.rule) < std::tie(b.first, b.second, b.rule);
  });
  possible.erase(std::unique(possible.begin(), possible.end(),
                             [](const PossiblePair& a, const PossiblePair& b) {
                               return a.first == b.first && a.second == b.second;
                             }),
                 possible.end());
  result.possible = std::move(possible);
  return result;
}

}  // namespace citeweld
