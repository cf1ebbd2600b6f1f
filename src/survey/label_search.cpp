// The search for the best label list: rounds that grow lists at their end,
// then single changes to the best of them, then the finalists tried on every
// citation.
#include <algorithm>
#include <set>

#include "survey/label_trial.h"
#include "survey/tag_order.h"

namespace citeweld {
namespace {

// Lists kept in each round of the search by each ranking, and tried on the
// whole sample.
constexpr std::size_t kBeamWidth = 4;
constexpr std::size_t kFinalists = 3;
// Lists improved one change at a time, by each ranking, and the most
// changes each.
constexpr std::size_t kClimbers = 3;
constexpr std::size_t kClimbSteps = 10;
// Tags a list may hold besides the opening one: those most citations have.
constexpr std::size_t kMaxCandidates = 64;

// The search's second ranking: more wanted fields first, then as Better.
// Lists that hold the wanted fields but get few citations right yet are
// kept and improved, so that the search does not settle on short lists
// that are right only because they hold little.
bool Promising(const TrialOutcome& a, const TrialOutcome& b) {
  if (a.wanted != b.wanted) return a.wanted > b.wanted;
  if (a.wanted_mask != b.wanted_mask) return a.wanted_mask > b.wanted_mask;
  return Better(a, b);
}

// The best `most` of `outcomes` by each ranking, each list once.
std::vector<TrialOutcome> BestByEach(std::vector<TrialOutcome> outcomes, std::size_t most) {
  std::vector<TrialOutcome> kept;
  for (const auto rank : {Better, Promising}) {
    std::sort(outcomes.begin(), outcomes.end(), rank);
    for (std::size_t i = 0, taken = 0; i < outcomes.size() && taken < most; ++i) {
      const auto same = [&](const TrialOutcome& k) { return k.tags == outcomes[i].tags; };
      if (std::none_of(kept.begin(), kept.end(), same)) {
        kept.push_back(outcomes[i]);
        ++taken;
      }
    }
  }
  return kept;
}

// One search: its candidates in the order of the records, its limits and
// the lists tried on the first citations, so that none is tried twice.
class ListSearch {
 public:
  ListSearch(const LabelTrial& trial, std::vector<int> every, std::vector<int> place)
      : trial_(trial),
        every_(std::move(every)),
        place_(std::move(place)),
        max_labels_(std::min<std::size_t>(kMaxLabels, every_.size() + 1)),
        min_labels_(std::min<std::size_t>(4, max_labels_)),
        screen_(std::min(LabelTrial::kScreenCitations, trial.Citations())) {}

  // The best lists of the rounds, each one tag longer than the last, by
  // each ranking.
  std::vector<TrialOutcome> Grow() {
    std::vector<TrialOutcome> beam = Screen({{trial_.Marked().opening}});
    std::vector<TrialOutcome> pool;
    for (std::size_t size = 2; size <= max_labels_; ++size) {
      std::vector<std::vector<int>> lists;
      for (const TrialOutcome& list : beam) {
        for (const int tag : every_) {
          // In the order of the records: each label after the one before.
          if (list.tags.size() > 1 && Place(tag) <= Place(list.tags.back())) continue;
          std::vector<int> tags = list.tags;
          tags.push_back(tag);
          lists.push_back(tags);
        }
      }
      std::vector<TrialOutcome> next = Screen(lists);
      if (size >= min_labels_) pool.insert(pool.end(), next.begin(), next.end());
      beam = BestByEach(std::move(next), kBeamWidth);
      if (beam.empty()) break;
    }
    return BestByEach(std::move(pool), kFinalists);
  }

  // The rounds grow lists at their end only, and a list whose last label
  // does not follow its predecessor closely fails however good its
  // beginning. So a list is improved further by adding a label anywhere,
  // leaving one out, or putting one in another's place, while that helps,
  // keeping the wanted fields it holds.
  TrialOutcome Climb(TrialOutcome current) {
    const unsigned keep = current.wanted_mask;
    for (std::size_t step = 0; step < kClimbSteps; ++step) {
      TrialOutcome best_near = current;
      for (TrialOutcome& outcome : Screen(Near(current.tags))) {
        if ((outcome.wanted_mask & keep) == keep && Better(outcome, best_near)) {
          best_near = std::move(outcome);
        }
      }
      if (best_near.tags == current.tags) break;
      current = std::move(best_near);
    }
    return current;
  }

  // The lists one change away from `tags`.
  std::vector<std::vector<int>> Near(const std::vector<int>& tags) const {
    std::vector<std::vector<int>> near;
    const auto consider = [&](std::vector<int> list) {
      if (list.size() < min_labels_ || list.size() > max_labels_) return;
      std::sort(list.begin() + 1, list.end(), [&](int a, int b) { return Place(a) < Place(b); });
      near.push_back(std::move(list));
    };
    for (const int tag : every_) {
      if (std::find(tags.begin(), tags.end(), tag) != tags.end()) continue;
      std::vector<int> added = tags;
      added.push_back(tag);
      consider(added);
      // In place of a label whose neighbours it stands between.
      for (std::size_t k = 1; k < tags.size(); ++k) {
        if (k > 1 && Place(tag) < Place(tags[k - 1])) continue;
        if (k + 1 < tags.size() && Place(tag) > Place(tags[k + 1])) continue;
        std::vector<int> replaced = tags;
        replaced[k] = tag;
        consider(replaced);
      }
    }
    for (std::size_t k = 1; k < tags.size(); ++k) {
      std::vector<int> removed = tags;
      removed.erase(removed.begin() + static_cast<long>(k));
      consider(removed);
    }
    return near;
  }

  std::size_t Screened() const { return screened_.size(); }

  // The best list tried on the first citations that holds one of `tags`,
  // and how many such lists were tried.
  std::pair<const TrialOutcome*, std::size_t> BestWith(const std::vector<int>& tags) const {
    const TrialOutcome* best = nullptr;
    std::size_t lists = 0;
    for (const TrialOutcome& outcome : screened_) {
      const std::vector<int>& list = outcome.tags;
      if (std::find_first_of(list.begin(), list.end(), tags.begin(), tags.end()) == list.end()) {
        continue;
      }
      ++lists;
      if (best == nullptr || Better(outcome, *best)) best = &outcome;
    }
    return {best, lists};
  }

  // The lists tried on the first citations that did better there than
  // `than`, best first, at most `most`.
  std::vector<std::vector<int>> BetterThan(const TrialOutcome& than, std::size_t most) const {
    std::vector<const TrialOutcome*> better;
    for (const TrialOutcome& outcome : screened_) {
      if (Better(outcome, than)) better.push_back(&outcome);
    }
    std::sort(better.begin(), better.end(),
              [](const TrialOutcome* a, const TrialOutcome* b) { return Better(*a, *b); });
    std::vector<std::vector<int>> lists;
    for (std::size_t i = 0; i < better.size() && i < most; ++i) lists.push_back(better[i]->tags);
    return lists;
  }

  // The outcomes of `lists` on the first citations, each tried once.
  std::vector<TrialOutcome> Screen(const std::vector<std::vector<int>>& lists) {
    std::vector<std::vector<int>> fresh;
    for (const auto& tags : lists) {
      if (!screened_.contains(tags) && std::find(fresh.begin(), fresh.end(), tags) == fresh.end()) {
        fresh.push_back(tags);
      }
    }
    for (TrialOutcome& outcome : trial_.TryAll(fresh, screen_)) screened_.insert(std::move(outcome));
    std::vector<TrialOutcome> result;
    for (const auto& tags : lists) result.push_back(*screened_.find(tags));
    return result;
  }

 private:
  int Place(int tag) const { return place_[static_cast<std::size_t>(tag)]; }

  const LabelTrial& trial_;
  const std::vector<int> every_;  // the tags a list may hold besides the opening one
  const std::vector<int> place_;  // per tag, its place in the order of the records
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
};

// The tags a list may hold besides the opening one: those that a citation
// tried has, at most kMaxCandidates, the most common first.
std::vector<int> Candidates(const MarkedSample& m) {
  std::vector<int> tags;
  for (std::size_t t = 0; t < m.tags.size(); ++t) {
    if (static_cast<int>(t) != m.opening && m.citations_with[t] > 0) tags.push_back(static_cast<int>(t));
  }
  std::stable_sort(tags.begin(), tags.end(), [&](int a, int b) {
    return m.citations_with[static_cast<std::size_t>(a)] > m.citations_with[static_cast<std::size_t>(b)];
  });
  if (tags.size() > kMaxCandidates) tags.resize(kMaxCandidates);
  return tags;
}

// The wanted fields that the candidates hold but the best list leaves out,
// each with how the lists tried that hold it fared.
void NoteLeftOut(const LabelTrial& trial, ListSearch& search, const std::vector<int>& candidates,
                 SearchResult& result) {
  for (int field = 0; field < kWantedFields; ++field) {
    const auto& best = result.best.tags;
    if (std::any_of(best.begin(), best.end(), [&](int tag) { return trial.Wanted(tag) == field; })) {
      continue;
    }
    std::vector<int> tags;
    for (const int tag : candidates) {
      if (trial.Wanted(tag) == field) tags.push_back(tag);
    }
    if (tags.empty()) continue;
    SearchResult::LeftOut left_out;
    left_out.field = field;
    left_out.tags = trial.Labels(tags);
    const auto [with, lists] = search.BestWith(tags);
    left_out.lists = lists;
    if (with != nullptr) left_out.best = trial.Try(with->tags, trial.Citations(), false);
    result.left_out.push_back(std::move(left_out));
  }
}

// The finalists tried on every citation, the best kept: one at most once.
class FullTrials {
 public:
  FullTrials(const LabelTrial& trial, SearchResult& result) : trial_(trial), result_(result) {}

  void Try(const std::vector<int>& tags) {
    if (std::find(tried_.begin(), tried_.end(), tags) != tried_.end()) return;
    tried_.push_back(tags);
    TrialOutcome full = trial_.Try(tags, trial_.Citations(), true);
    if (tried_.size() == 1 || Better(full, result_.best)) result_.best = std::move(full);
  }
  bool Any() const { return !tried_.empty(); }

 private:
  const LabelTrial& trial_;
  SearchResult& result_;
  std::vector<std::vector<int>> tried_;
};

// A list that holds a left-out field and does better on every citation
// than on the first ones becomes the suggestion, so that every "left out"
// holds.
void SettleLeftOut(const LabelTrial& trial, ListSearch& search, const std::vector<int>& candidates,
                   SearchResult& result) {
  for (int round = 0; round <= kWantedFields; ++round) {
    result.left_out.clear();
    NoteLeftOut(trial, search, candidates, result);
    const auto better = std::find_if(result.left_out.begin(), result.left_out.end(),
                                     [&](const SearchResult::LeftOut& l) {
                                       return !l.best.tags.empty() && Better(l.best, result.best);
                                     });
    if (better == result.left_out.end()) return;
    result.best = trial.Try(better->best.tags, trial.Citations(), true);
  }
}

// The candidates in the order of the records, and each one's place there.
std::vector<int> InRecordOrder(const MarkedSample& m, const std::vector<int>& candidates,
                               std::vector<int>& place) {
  place = RecordOrder(m, candidates);
  std::vector<int> in_order = candidates;
  std::sort(in_order.begin(), in_order.end(), [&](int a, int b) {
    return place[static_cast<std::size_t>(a)] < place[static_cast<std::size_t>(b)];
  });
  return in_order;
}

}  // namespace

SearchResult LabelTrial::Search(std::string& why_not) const {
  SearchResult result;
  const int opening = marked_.opening;
  if (marked_.citations == 0 || opening < 0) {
    why_not = "no citation was found to try labels on";
    return result;
  }
  const std::vector<int> candidates = Candidates(marked_);
  if (candidates.empty()) {
    why_not = "the citations hold no tag besides " + marked_.tags[static_cast<std::size_t>(opening)] +
              ", so no label list can end the records";
    return result;
  }
  std::vector<int> place;
  std::vector<int> in_order = InRecordOrder(marked_, candidates, place);
  ListSearch search(*this, std::move(in_order), std::move(place));
  std::vector<TrialOutcome> pool = search.Grow();
  for (const auto rank : {Better, Promising}) {
    std::vector<TrialOutcome> starts = pool;
    std::sort(starts.begin(), starts.end(), rank);
    if (starts.size() > kClimbers) starts.resize(kClimbers);
    for (TrialOutcome& start : starts) pool.push_back(search.Climb(std::move(start)));
  }
  FullTrials full(*this, result);
  for (const TrialOutcome& finalist : pool) full.Try(finalist.tags);
  if (!full.Any()) {
    why_not = "no label list could be tried";
    return result;
  }
  // No list that did better on the first citations is passed over untried.
  const TrialOutcome screened_best = search.Screen({result.best.tags}).front();
  for (const auto& tags : search.BetterThan(screened_best, kFinalists * 3)) full.Try(tags);
  SettleLeftOut(*this, search, candidates, result);
  result.lists_tried = search.Screened();
  return result;
}

}  // namespace citeweld
