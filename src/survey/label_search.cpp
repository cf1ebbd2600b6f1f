// The search for the best label list: rounds that grow lists at their end,
// then single changes to the best of them, then the finalists tried on every
// citation.
#include <algorithm>
#include <map>

#include "survey/label_trial.h"

namespace citeweld {
namespace {

// Lists kept in each round of the search, and tried on the whole sample.
constexpr std::size_t kBeamWidth = 4;
constexpr std::size_t kFinalists = 3;
// Lists improved one change at a time, and the most changes each.
constexpr std::size_t kClimbers = 2;
constexpr std::size_t kClimbSteps = 6;

// One search: its candidates, its limits and the lists tried on the first
// citations, so that none is tried twice.
class ListSearch {
 public:
  ListSearch(const LabelTrial& trial, std::vector<int> every)
      : trial_(trial),
        every_(std::move(every)),
        max_labels_(std::min<std::size_t>(6, every_.size() + 1)),
        min_labels_(std::min<std::size_t>(4, max_labels_)),
        screen_(std::min(LabelTrial::kScreenCitations, trial.Citations())) {}

  // The best lists of the rounds, each one tag longer than the last.
  std::vector<TrialOutcome> Grow() {
    std::vector<TrialOutcome> beam = Screen({{trial_.Marked().opening}});
    std::vector<TrialOutcome> pool;
    for (std::size_t size = 2; size <= max_labels_; ++size) {
      std::vector<std::vector<int>> lists;
      for (const TrialOutcome& list : beam) {
        for (const int tag : every_) {
          // In the order of the records: each label after the one before.
          if (list.tags.size() > 1 && tag <= list.tags.back()) continue;
          std::vector<int> tags = list.tags;
          tags.push_back(tag);
          lists.push_back(tags);
        }
      }
      std::vector<TrialOutcome> next = Screen(lists);
      std::sort(next.begin(), next.end(), Better);
      if (size >= min_labels_) pool.insert(pool.end(), next.begin(), next.end());
      if (next.size() > kBeamWidth) next.resize(kBeamWidth);
      beam = std::move(next);
      if (beam.empty()) break;
    }
    std::sort(pool.begin(), pool.end(), Better);
    if (pool.size() > kFinalists) pool.resize(kFinalists);
    return pool;
  }

  // The rounds grow lists at their end only, and a list whose last label
  // does not follow its predecessor closely fails however good its
  // beginning. So a list is improved further by adding a label anywhere,
  // leaving one out, or putting one in another's place, while that helps.
  TrialOutcome Climb(TrialOutcome current) {
    for (std::size_t step = 0; step < kClimbSteps; ++step) {
      TrialOutcome best_near = current;
      for (TrialOutcome& outcome : Screen(Near(current.tags))) {
        if (Better(outcome, best_near)) best_near = std::move(outcome);
      }
      if (best_near.tags == current.tags) break;
      current = std::move(best_near);
    }
    return current;
  }

 private:
  // The lists one change away from `tags`.
  std::vector<std::vector<int>> Near(const std::vector<int>& tags) const {
    std::vector<std::vector<int>> near;
    const auto consider = [&](std::vector<int> list) {
      if (list.size() < min_labels_ || list.size() > max_labels_) return;
      std::sort(list.begin() + 1, list.end());
      near.push_back(std::move(list));
    };
    for (const int tag : every_) {
      if (std::find(tags.begin(), tags.end(), tag) != tags.end()) continue;
      std::vector<int> added = tags;
      added.push_back(tag);
      consider(added);
      for (std::size_t k = 1; k < tags.size(); ++k) {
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

  // The outcomes of `lists` on the first citations, each tried once.
  std::vector<TrialOutcome> Screen(const std::vector<std::vector<int>>& lists) {
    std::vector<std::vector<int>> fresh;
    for (const auto& tags : lists) {
      if (!screened_.contains(tags) && std::find(fresh.begin(), fresh.end(), tags) == fresh.end()) {
        fresh.push_back(tags);
      }
    }
    for (TrialOutcome& outcome : trial_.TryAll(fresh, screen_)) {
      screened_[outcome.tags] = std::move(outcome);
    }
    std::vector<TrialOutcome> result;
    for (const auto& tags : lists) result.push_back(screened_[tags]);
    return result;
  }

  const LabelTrial& trial_;
  const std::vector<int> every_;  // the tags a list may hold besides the opening one
  const std::size_t max_labels_;
  const std::size_t min_labels_;
  const std::size_t screen_;  // citations of the first round
  std::map<std::vector<int>, TrialOutcome> screened_;
};

}  // namespace

TrialOutcome LabelTrial::Search(std::string& why_not, const std::vector<bool>* allowed) const {
  const int opening = marked_.opening;
  if (marked_.citations == 0 || opening < 0) {
    why_not = "no citation was found to try labels on";
    return {};
  }
  std::vector<int> every;  // tags that every citation has, in order of first appearance
  for (const int tag : marked_.every) {
    const std::size_t t = static_cast<std::size_t>(tag);
    if (tag != opening && (!allowed || (t < allowed->size() && (*allowed)[t]))) {
      every.push_back(tag);
    }
  }
  if (every.empty()) {
    why_not = "no tag besides " + marked_.tags[static_cast<std::size_t>(opening)] +
              " is in every citation, so no label list can end every record";
    return {};
  }
  ListSearch search(*this, std::move(every));
  std::vector<TrialOutcome> pool = search.Grow();
  const std::size_t climbers = std::min<std::size_t>(pool.size(), kClimbers);
  for (std::size_t i = 0; i < climbers; ++i) pool.push_back(search.Climb(pool[i]));
  TrialOutcome best;
  bool have = false;
  std::vector<std::vector<int>> tried;
  for (const TrialOutcome& finalist : pool) {
    if (std::find(tried.begin(), tried.end(), finalist.tags) != tried.end()) continue;
    tried.push_back(finalist.tags);
    TrialOutcome full = Try(finalist.tags, marked_.citations, true);
    if (!have || Better(full, best)) {
      best = std::move(full);
      have = true;
    }
  }
  if (!have) {
    why_not = "no label list could be tried";
    return {};
  }
  return best;
}

}  // namespace citeweld
