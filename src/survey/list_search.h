#pragma once

#include <cstddef>
#include <set>
#include <utility>
#include <vector>

#include "survey/label_trial.h"
#include "survey/tag_order.h"

namespace citeweld {

/// Lists kept in each round of the search by each ranking, and the best
/// tried on the whole sample.
inline constexpr std::size_t kBeamWidth = 4;
inline constexpr std::size_t kFinalists = 3;

/// The search's second ranking: more wanted fields first, then as Better.
/// Lists that hold the wanted fields but score low yet are kept and
/// improved, so that the search does not settle on short lists that are
/// right only because they hold little.
bool Promising(const TrialOutcome& a, const TrialOutcome& b);

/// The best `most` of `outcomes` by each ranking, each list once.
std::vector<TrialOutcome> BestByEach(std::vector<TrialOutcome> outcomes, std::size_t most);

/// One search: its candidates in the order of the records, its limits and
/// the lists tried on the first citations, so that none is tried twice.
class ListSearch {
 public:
  /// `every`: the tags a list may hold besides the opening one, in the
  /// order of the records (`order`).
  ListSearch(const LabelTrial& trial, std::vector<int> every, TagOrder order);

  /// The best lists of rounds that grow lists by one tag at their end,
  /// each one tag longer than the last, by each ranking. A tag is added
  /// after those it may follow (TagOrder::MayFollow): where the records
  /// hold some tags in varying order, the lists try them in each.
  std::vector<TrialOutcome> Grow();

  /// `current` improved one change at a time (a label added anywhere, one
  /// left out, one put in another's place, one moved past labels the
  /// records hold either way) while that helps, keeping the wanted fields
  /// it holds: the rounds grow lists at their end only, and a list whose
  /// last label does not follow its predecessor closely fails however good
  /// its beginning.
  TrialOutcome Climb(TrialOutcome current);

  /// The outcomes of `lists` on the first citations, each tried once.
  std::vector<TrialOutcome> Screen(const std::vector<std::vector<int>>& lists);
  std::size_t Screened() const { return screened_.size(); }

  /// The best list tried on the first citations that holds one of `tags`,
  /// and how many such lists were tried.
  std::pair<const TrialOutcome*, std::size_t> BestWith(const std::vector<int>& tags) const;

  /// The lists tried on the first citations that did better there than
  /// `than`, best first, at most `most`.
  std::vector<std::vector<int>> BetterThan(const TrialOutcome& than, std::size_t most) const;

 private:
  std::vector<std::vector<int>> Near(const std::vector<int>& tags) const;
  // Whether the labels after the opening one stand in the records' order.
  bool InOrder(const std::vector<int>& list) const;
  // `lists` but for those out of the records' order past the search's
  // allowance of them (kOutOfOrderLists), which are counted.
  std::vector<std::vector<int>> Allowed(std::vector<std::vector<int>> lists);
  // Whether `list` may hold `tag` at `at` (before the label there, if any).
  bool FitsAt(const std::vector<int>& list, std::size_t at, int tag) const;

  const LabelTrial& trial_;
  const std::vector<int> every_;  // the tags a list may hold besides the opening one
  const TagOrder order_;
  const std::size_t max_labels_;
  const std::size_t min_labels_;
  const std::size_t screen_;  // citations of the first round
  // Ordered by their tags, which are the key: thousands of lists are
  // tried, and a map would hold each list twice.
  struct ByTags {
    using is_transparent = void;
    static const std::vector<int>& Tags(const TrialOutcome& o) { return o.tags; }
    static const std::vector<int>& Tags(const std::vector<int>& tags) { return tags; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      return Tags(a) < Tags(b);
    }
  };
  std::set<TrialOutcome, ByTags> screened_;
  std::size_t out_of_order_ = 0;  // lists out of the records' order tried
};

}  // namespace citeweld
