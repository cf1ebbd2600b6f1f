// The search's rounds: lists grown at their end, single changes to the
// best of them, and the lists tried on the first citations.
#include "survey/list_search.h"

#include <algorithm>
#include <set>

#include "engine/pass_settings.h"

namespace citeweld {
namespace {

// Lists improved one change at a time, and the most changes each.
constexpr std::size_t kClimbSteps = 10;
// Lists tried that hold tags out of the records' order at most, where the
// records hold them either way: where every record holds its tags in an
// order of its own, every list is one, and the rounds and the changes would
// try four times as many lists as in the records' order alone.
constexpr std::size_t kOutOfOrderLists = 1000;

}  // namespace

bool Promising(const TrialOutcome& a, const TrialOutcome& b) {
  if (a.wanted != b.wanted) return a.wanted > b.wanted;
  if (a.wanted_mask != b.wanted_mask) return a.wanted_mask > b.wanted_mask;
  return Better(a, b);
}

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

ListSearch::ListSearch(const LabelTrial& trial, std::vector<int> every, TagOrder order)
    : trial_(trial),
      every_(std::move(every)),
      order_(std::move(order)),
      max_labels_(std::min<std::size_t>(kMaxLabels, every_.size() + 1)),
      min_labels_(std::min<std::size_t>(4, max_labels_)),
      screen_(std::min(LabelTrial::kScreenCitations, trial.Citations())) {}

std::vector<TrialOutcome> ListSearch::Grow() {
  std::vector<TrialOutcome> beam = Screen({{trial_.Marked().opening}});
  std::vector<TrialOutcome> pool;
  for (std::size_t size = 2; size <= max_labels_; ++size) {
    std::vector<std::vector<int>> lists;
    for (const TrialOutcome& list : beam) {
      for (const int tag : every_) {
        // In the order of the records: each label after the one before.
        if (!FitsAt(list.tags, list.tags.size(), tag)) continue;
        std::vector<int> tags = list.tags;
        tags.push_back(tag);
        lists.push_back(tags);
      }
    }
    std::vector<TrialOutcome> next = Screen(Allowed(std::move(lists)));
    if (size >= min_labels_) pool.insert(pool.end(), next.begin(), next.end());
    beam = BestByEach(std::move(next), kBeamWidth);
    if (beam.empty()) break;
  }
  return BestByEach(std::move(pool), kFinalists);
}

TrialOutcome ListSearch::Climb(TrialOutcome current) {
  const unsigned keep = current.wanted_mask;
  for (std::size_t step = 0; step < kClimbSteps; ++step) {
    TrialOutcome best_near = current;
    for (TrialOutcome& outcome : Screen(Allowed(Near(current.tags)))) {
      if ((outcome.wanted_mask & keep) == keep && Better(outcome, best_near)) {
        best_near = std::move(outcome);
      }
    }
    if (best_near.tags == current.tags) break;
    current = std::move(best_near);
  }
  return current;
}

bool ListSearch::InOrder(const std::vector<int>& list) const {
  for (std::size_t i = 2; i < list.size(); ++i) {
    if (order_.place[static_cast<std::size_t>(list[i])] <
        order_.place[static_cast<std::size_t>(list[i - 1])]) {
      return false;
    }
  }
  return true;
}

std::vector<std::vector<int>> ListSearch::Allowed(std::vector<std::vector<int>> lists) {
  std::erase_if(lists, [&](const std::vector<int>& list) {
    if (InOrder(list) || screened_.contains(list)) return false;
    if (out_of_order_ == kOutOfOrderLists) return true;
    ++out_of_order_;
    return false;
  });
  return lists;
}

bool ListSearch::FitsAt(const std::vector<int>& list, std::size_t at, int tag) const {
  if (std::find(list.begin(), list.end(), tag) != list.end()) return false;
  // The opening tag stands first whatever the order.
  if (at > 1 && !order_.MayFollow(list[at - 1], tag)) return false;
  return at >= list.size() || order_.MayFollow(tag, list[at]);
}

// The lists one change away from `tags`.
std::vector<std::vector<int>> ListSearch::Near(const std::vector<int>& tags) const {
  std::vector<std::vector<int>> near;
  const auto consider = [&](std::vector<int> list) {
    if (list.size() >= min_labels_ && list.size() <= max_labels_) near.push_back(std::move(list));
  };
  for (const int tag : every_) {
    if (std::find(tags.begin(), tags.end(), tag) != tags.end()) continue;
    for (std::size_t at = 1; at <= tags.size(); ++at) {
      if (!FitsAt(tags, at, tag)) continue;
      std::vector<int> added = tags;
      added.insert(added.begin() + static_cast<long>(at), tag);
      consider(std::move(added));
    }
    // In place of a label whose neighbours it stands between.
    for (std::size_t k = 1; k < tags.size(); ++k) {
      std::vector<int> replaced = tags;
      replaced.erase(replaced.begin() + static_cast<long>(k));
      if (!FitsAt(replaced, k, tag)) continue;
      replaced.insert(replaced.begin() + static_cast<long>(k), tag);
      consider(std::move(replaced));
    }
  }
  for (std::size_t k = 1; k < tags.size(); ++k) {
    std::vector<int> removed = tags;
    removed.erase(removed.begin() + static_cast<long>(k));
    // Elsewhere, past labels the records hold either way.
    for (std::size_t at = 1; at <= removed.size(); ++at) {
      if (at == k || !FitsAt(removed, at, tags[k])) continue;
      std::vector<int> moved = removed;
      moved.insert(moved.begin() + static_cast<long>(at), tags[k]);
      consider(std::move(moved));
    }
    consider(std::move(removed));
  }
  return near;
}

std::pair<const TrialOutcome*, std::size_t> ListSearch::BestWith(
    const std::vector<int>& tags) const {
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

std::vector<std::vector<int>> ListSearch::BetterThan(const TrialOutcome& than,
                                                     std::size_t most) const {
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

std::vector<TrialOutcome> ListSearch::Screen(const std::vector<std::vector<int>>& lists) {
  std::vector<std::vector<int>> fresh;
  std::set<std::vector<int>> seen;
  for (const auto& tags : lists) {
    if (screened_.find(tags) == screened_.end() && seen.insert(tags).second) fresh.push_back(tags);
  }
  for (TrialOutcome& outcome : trial_.TryAll(fresh, screen_)) screened_.insert(std::move(outcome));
  std::vector<TrialOutcome> result;
  for (const auto& tags : lists) result.push_back(*screened_.find(tags));
  return result;
}

}  // namespace citeweld
