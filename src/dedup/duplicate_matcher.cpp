#include "dedup/duplicate_matcher.h"

#include <algorithm>
#include <tuple>

#include "dedup/candidate_pairs.h"
#include "dedup/duplicate_groups.h"
#include "dedup/pair_rules.h"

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

bool ByPair(const Edge& a, const Edge& b) { return std::tie(a.first, a.second) < std::tie(b.first, b.second); }
bool SamePair(const Edge& a, const Edge& b) { return a.first == b.first && a.second == b.second; }
bool ByStrength(const Edge& a, const Edge& b) {
  return std::tie(a.rule, a.first, a.second) < std::tie(b.rule, b.first, b.second);
}

}  // namespace

std::string PossibleWords(const PossiblePair& pair) {
  std::string words(RuleWords(pair.rule));
  if (pair.obstacle != Obstacle::kNone) words.append("; ").append(ObstacleWords(pair.obstacle));
  return words;
}

void DuplicateMatcher::Add(const MatchRecord& record) {
  const RecordKeys keys = MakeRecordKeys(record, title_);
  store_.Add(keys, title_.words);
}

MatchResult DuplicateMatcher::Finish() const {
  const std::size_t n = store_.Size();
  // The pairs the rules match or nearly match, each once: a pair met again
  // in a later order is not judged again.
  std::vector<Edge> edges;
  for (int order = 0; order < kCandidateOrders; ++order) {
    const std::size_t before = edges.size();
    ForEachCandidatePair(store_, order, [&](std::uint32_t a, std::uint32_t b) {
      if (a == b || std::binary_search(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(before),
                                       Edge{a, b, {}, {}, {}}, ByPair)) {
        return;
      }
      const RecordKeys& x = store_[a];
      const RecordKeys& y = store_[b];
      PairFacts facts = CompareKeys(x, y);
      if (facts.has_titles) CompareTitles(facts, x, store_.Title(a), y, store_.Title(b));
      const PairVerdict verdict = JudgePair(facts);
      if (verdict.kind != PairVerdict::Kind::kApart) edges.push_back({a, b, verdict.rule, verdict.kind, verdict.obstacle});
    });
    const auto added = edges.begin() + static_cast<std::ptrdiff_t>(before);
    std::sort(added, edges.end(), ByPair);
    edges.erase(std::unique(added, edges.end(), SamePair), edges.end());
    std::inplace_merge(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(before), edges.end(), ByPair);
  }
  const auto merges_end = std::partition(
      edges.begin(), edges.end(), [](const Edge& e) { return e.kind == PairVerdict::Kind::kMerge; });
  std::sort(edges.begin(), merges_end, ByStrength);

  // Strongest evidence first: a record that two groups would claim goes to
  // the one its strongest match leads to; the other claim is listed.
  DuplicateGroups groups(n);
  std::vector<PossiblePair> possible;
  for (auto e = edges.begin(); e != merges_end; ++e) {
    if (groups.Join(e->first, e->second, store_) != Obstacle::kNone) {
      possible.push_back({e->first, e->second, e->rule, Obstacle::kClaimed});
    }
  }
  // One claim for each two groups that conflict: its strongest.
  const auto groups_of = [&](const PossiblePair& p) {
    const std::uint32_t x = groups.Find(p.first);
    const std::uint32_t y = groups.Find(p.second);
    return std::pair(std::min(x, y), std::max(x, y));
  };
  std::stable_sort(possible.begin(), possible.end(),
                   [&](const PossiblePair& a, const PossiblePair& b) { return groups_of(a) < groups_of(b); });
  possible.erase(std::unique(possible.begin(), possible.end(),
                             [&](const PossiblePair& a, const PossiblePair& b) { return groups_of(a) == groups_of(b); }),
                 possible.end());
  for (auto e = merges_end; e != edges.end(); ++e) possible.push_back({e->first, e->second, e->rule, e->obstacle});

  MatchResult result;
  result.records.resize(n);
  {
    std::vector<std::uint32_t> numbers(n, 0);  // by the group's root
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t root = groups.Find(i);
      if (groups.Size(root) < 2) continue;
      if (numbers[root] == 0) {
        numbers[root] = ++result.groups;
        result.records[i].kept = true;
      }
      result.records[i].group = numbers[root];
    }
  }
  for (auto e = edges.begin(); e != merges_end; ++e) {
    if (groups.Find(e->first) != groups.Find(e->second)) continue;
    for (const std::uint32_t record : {e->first, e->second}) {
      if (result.records[record].rule == MatchRule::kNone) result.records[record].rule = e->rule;
    }
  }
  for (const MatchPlacement& placement : result.records) {
    if (placement.group != 0 && !placement.kept) ++result.removed_by_rule[static_cast<std::size_t>(placement.rule)];
  }
  edges = {};

  std::erase_if(possible, [&](const PossiblePair& p) { return groups.Find(p.first) == groups.Find(p.second); });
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
