// The search for the best label list: rounds that grow lists at their end
// and lists made from the records' own order, then single changes to the
// best of them, then the finalists tried on every citation.
#include <algorithm>

#include "survey/label_trial.h"
#include "survey/list_search.h"
#include "survey/order_lists.h"
#include "survey/tag_order.h"

namespace citeweld {
namespace {

// Lists improved one change at a time, by each ranking.
constexpr std::size_t kClimbers = 3;
// Tags a list may hold besides the opening one: those most citations have.
constexpr std::size_t kMaxCandidates = 64;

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
  std::vector<std::vector<int>> bests;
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
    if (with != nullptr) left_out.best.tags = with->tags;
    result.left_out.push_back(std::move(left_out));
    if (with != nullptr) bests.push_back(with->tags);
  }
  // Each best tried on every citation, side by side.
  const std::vector<TrialOutcome> full = trial.TryAll(bests, trial.Citations(), true);
  for (SearchResult::LeftOut& left_out : result.left_out) {
    if (left_out.best.tags.empty()) continue;
    const auto at = std::find(bests.begin(), bests.end(), left_out.best.tags) - bests.begin();
    left_out.best = full[static_cast<std::size_t>(at)];
  }
}

// The finalists tried on every citation, side by side, the best kept: one
// at most once.
class FullTrials {
 public:
  explicit FullTrials(const LabelTrial& trial) : trial_(trial) {}

  void Try(const std::vector<std::vector<int>>& lists) {
    std::vector<std::vector<int>> fresh;
    for (const auto& tags : lists) {
      if (std::find(tried_.begin(), tried_.end(), tags) != tried_.end()) continue;
      tried_.push_back(tags);
      fresh.push_back(tags);
    }
    for (TrialOutcome& full : trial_.TryAll(fresh, trial_.Citations(), true)) {
      if (!any_ || Better(full, best_)) best_ = std::move(full);
      any_ = true;
    }
  }
  bool Any() const { return any_; }
  const TrialOutcome& Best() const { return best_; }

 private:
  const LabelTrial& trial_;
  std::vector<std::vector<int>> tried_;
  TrialOutcome best_;
  bool any_ = false;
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
    result.best = better->best;
  }
}

// The candidates in the order of the records, and that order.
std::vector<int> InRecordOrder(const MarkedSample& m, const std::vector<int>& candidates,
                               TagOrder& order) {
  order = RecordOrder(m, candidates);
  std::vector<int> in_order = candidates;
  std::sort(in_order.begin(), in_order.end(), [&](int a, int b) {
    return order.place[static_cast<std::size_t>(a)] < order.place[static_cast<std::size_t>(b)];
  });
  return in_order;
}

// The best of the lists made from the records' own order (OrderLists): of
// those with wanted fields, and of the best of them with tags that have
// continuation lines added.
std::vector<TrialOutcome> FromRecordOrder(const LabelTrial& trial, ListSearch& search,
                                          const std::vector<int>& candidates,
                                          const std::vector<int>& place) {
  const MarkedSample& m = trial.Marked();
  std::vector<int> field(m.tags.size(), -1);
  for (const int tag : candidates) field[static_cast<std::size_t>(tag)] = trial.Wanted(tag);
  int end_tag = -1;
  if (!trial.EndTag().empty()) {
    const auto it = std::find(m.tags.begin(), m.tags.end(), trial.EndTag());
    const int index = static_cast<int>(it - m.tags.begin());
    if (std::find(candidates.begin(), candidates.end(), index) != candidates.end()) end_tag = index;
  }
  const OrderLists order(m, candidates, place, std::move(field), end_tag);
  std::vector<TrialOutcome> best = BestByEach(search.Screen(order.Wanted()), kBeamWidth);
  const std::size_t seeds = best.size();
  for (std::size_t i = 0; i < seeds; ++i) {
    for (TrialOutcome& more : search.Screen(order.Continued(best[i].tags))) {
      best.push_back(std::move(more));
    }
  }
  return BestByEach(std::move(best), kFinalists);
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
  TagOrder order;
  std::vector<int> in_order = InRecordOrder(marked_, candidates, order);
  const std::vector<int> place = order.place;
  ListSearch search(*this, std::move(in_order), std::move(order));
  std::vector<TrialOutcome> pool = search.Grow();
  for (TrialOutcome& from_order : FromRecordOrder(*this, search, candidates, place)) {
    pool.push_back(std::move(from_order));
  }
  for (const auto rank : {Better, Promising}) {
    std::vector<TrialOutcome> starts = pool;
    std::sort(starts.begin(), starts.end(), rank);
    if (starts.size() > kClimbers) starts.resize(kClimbers);
    for (TrialOutcome& start : starts) pool.push_back(search.Climb(std::move(start)));
  }
  FullTrials full(*this);
  std::vector<std::vector<int>> finalists;
  for (const TrialOutcome& finalist : pool) finalists.push_back(finalist.tags);
  full.Try(finalists);
  if (!full.Any()) {
    why_not = "no label list could be tried";
    return result;
  }
  // No list that did better on the first citations is passed over untried.
  const TrialOutcome screened_best = search.Screen({full.Best().tags}).front();
  full.Try(search.BetterThan(screened_best, kFinalists * 3));
  result.best = full.Best();
  SettleLeftOut(*this, search, candidates, result);
  result.lists_tried = search.Screened();
  return result;
}

}  // namespace citeweld
