/*
 * Builds lists of tag indices, opening tag first, that could serve as label lists for a marked
 * sample. The constructor gathers per-tag facts from the sample (followers, leaders, groups,
 * repeats, continuation lines) and the choices for each field; the other methods only read them.
 * Wanted runs through the combinations of those choices and has Fitted and Whole turn each into
 * lists, while Continued widens a list handed to it. All of them go through Ordered, which sorts
 * by place and removes duplicates, and an empty list stands for one that could not be made short
 * enough.
 */
#include "survey/order_lists.h"

#include <algorithm>
#include <set>

#include "engine/pass_settings.h"
#include "survey/tag_groups.h"
#include "survey/tag_order.h"
#include "survey/wanted_fields.h"

namespace citeweld {
namespace {

// Lists of wanted fields at most, and tags of a field tried: the commonest.
constexpr std::size_t kMaxWantedLists = 512;
constexpr std::size_t kTagsPerField = 2;
// Tags with continuation lines added to a list, the most continued first.
constexpr std::size_t kMostContinued = 16;
// The opening tag and the end tag count towards this limit too. Ordered and Arranged do not
// enforce it, so their callers compare the size themselves.
constexpr std::size_t kMostLabels = kMaxLabels;

}  // namespace

// Candidates serve as indices into the place, field and per-tag tables, so each must be a valid
// tag index. The vectors are moved into the members, so the body has to read the members and not
// the parameters.
OrderLists::OrderLists(const MarkedSample& marked, std::vector<int> candidates,
                       std::vector<int> place, std::vector<int> field, int end_tag)
    : opening_(marked.opening),
      end_tag_(end_tag),
      candidates_(std::move(candidates)),
      place_(std::move(place)),
      field_(std::move(field)),
      follower_(Followers(marked)),
      leader_(Leaders(marked)),
      groups_(RepeatGroups(marked)),
      repeats_(Repeated(marked)) {
  const std::vector<std::size_t> continued = ContinuedIn(marked);
  for (const int tag : candidates_) {
    if (tag != end_tag_ && continued[static_cast<std::size_t>(tag)] > 0) continued_.push_back(tag);
  }
  // Stable, so that equally continued tags keep the order of the candidates, which then decides
  // which of them survive the cut below.
  std::stable_sort(continued_.begin(), continued_.end(), [&](int a, int b) {
    return continued[static_cast<std::size_t>(a)] > continued[static_cast<std::size_t>(b)];
  });
  if (continued_.size() > kMostContinued) continued_.resize(kMostContinued);
  by_place_ = candidates_;
  std::sort(by_place_.begin(), by_place_.end(), [&](int a, int b) { return Place(a) < Place(b); });
  ChooseTags(marked);
}

// For a field with tags A and B, A the commoner, the choices are {A}, {B} and {A, B}, in that
// order. The trimming below relies on it: taking from the back loses the pair first, then the
// rarer tag. Fields without a candidate get no entry, so positions in choices_ are not field
// numbers.
void OrderLists::ChooseTags(const MarkedSample& marked) {
  // Per field, its tags the commonest first.
  for (std::size_t f = 0; f < static_cast<std::size_t>(kWantedFields); ++f) {
    std::vector<int> tags;
    for (const int tag : candidates_) {
      if (field_[static_cast<std::size_t>(tag)] == static_cast<int>(f)) tags.push_back(tag);
    }
    std::stable_sort(tags.begin(), tags.end(), [&](int a, int b) {
      return marked.citations_with[static_cast<std::size_t>(a)] >
             marked.citations_with[static_cast<std::size_t>(b)];
    });
    if (tags.size() > kTagsPerField) tags.resize(kTagsPerField);
    std::vector<std::vector<int>> choices;
    for (const int tag : tags) choices.push_back({tag});
    if (tags.size() > 1) choices.push_back(tags);
    if (!choices.empty()) choices_.push_back(std::move(choices));
  }
  // Fewer choices where there would be too many lists: the pairs go first.
  for (;;) {
    // The extra one per field stands for leaving it out. Five fields with three choices each give
    // 4^5 = 1024 lists; dropping one pair at a time gives 768, 576 and then 432, which is within
    // the limit.
    std::size_t lists = 1;
    for (const auto& choices : choices_) lists *= choices.size() + 1;
    if (lists <= kMaxWantedLists) break;
    auto most = std::max_element(choices_.begin(), choices_.end(),
                                 [](const auto& a, const auto& b) { return a.size() < b.size(); });
    most->pop_back();
  }
}

// Takes tags in any order, with duplicates, and with or without the opening and end tags: both are
// taken out and put back at their fixed ends.
std::vector<int> OrderLists::Ordered(std::vector<int> tags) const {
  std::erase_if(tags, [&](int tag) { return tag == opening_ || tag == end_tag_; });
  std::sort(tags.begin(), tags.end(), [&](int a, int b) {
    // Tags that share a place are ordered by index, so that duplicates end up side by side;
    // std::unique would miss them otherwise.
    return Place(a) != Place(b) ? Place(a) < Place(b) : a < b;
  });
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
  tags.insert(tags.begin(), opening_);
  if (end_tag_ >= 0) tags.push_back(end_tag_);
  return tags;
}

// Followers are gathered before the filling, so only the tags passed in bring theirs along. When
// the list is too long, the followers are given up first and then the end tag, but never the
// filled-in tags.
std::vector<int> OrderLists::Fitted(std::vector<int> chosen, bool fill) const {
  std::vector<int> followers;
  for (const int tag : chosen) {
    const int next = follower_[static_cast<std::size_t>(tag)];
    if (next < 0 || next == opening_) continue;
    if (std::find(candidates_.begin(), candidates_.end(), next) != candidates_.end()) {
      followers.push_back(next);
    }
  }
  // Every tag before the last chosen one that repeats in a record.
  int repeated = -1;
  for (const int tag : chosen) {
    const bool later = repeated < 0 || Place(tag) > Place(repeated);
    if (repeats_[static_cast<std::size_t>(tag)] && later) repeated = tag;
  }
  // With no repeated tag there is nothing to fill up to, and the result would equal the list made
  // without filling.
  if (fill && repeated < 0) return {};
  if (fill) {
    for (const int tag : candidates_) {
      if (Place(tag) < Place(repeated)) chosen.push_back(tag);
    }
  }
  std::vector<int> list = chosen;
  list.insert(list.end(), followers.begin(), followers.end());
  list = Ordered(std::move(list));
  // Too long with the followers and the end tag: without them.
  if (list.size() > kMostLabels) list = Ordered(std::move(chosen));
  // Ordered has put the end tag last, so this removes just that one.
  if (list.size() > kMostLabels && end_tag_ >= 0) list.pop_back();
  return list.size() <= kMostLabels ? list : std::vector<int>();
}

// Reorders group members among the places they already hold, leaving other labels where they are.
// If A's group is B, C, the list opening, A, X, C, B has the places 1, 3 and 4 for them and
// becomes opening, A, X, B, C.
std::vector<int> OrderLists::Arranged(std::vector<int> tags) const {
  std::vector<int> list = Ordered(std::move(tags));
  std::vector<bool> arranged(list.size(), false);
  for (std::size_t first = 1; first < list.size(); ++first) {
    const std::vector<GroupMember>& group = groups_[static_cast<std::size_t>(list[first])];
    if (arranged[first] || group.empty()) continue;
    // The places of the group's tags in the list take them in its order.
    std::vector<std::size_t> places{first};
    std::vector<int> in_order{list[first]};
    for (const GroupMember& member : group) {
      const auto at = std::find(list.begin() + 1, list.end(), member.tag);
      if (at == list.end() || arranged[static_cast<std::size_t>(at - list.begin())]) continue;
      places.push_back(static_cast<std::size_t>(at - list.begin()));
      in_order.push_back(member.tag);
    }
    std::sort(places.begin(), places.end());
    if (places.front() != first) continue;  // a tag of it stands before it: not its first
    for (std::size_t i = 0; i < places.size(); ++i) {
      list[places[i]] = in_order[i];
      arranged[places[i]] = true;
    }
  }
  return list;
}

// Chosen tags are never given up here: a list that is too long loses all followers at once, then
// group members from the rarest up, and is returned empty if the chosen tags alone still do not
// fit.
std::vector<int> OrderLists::Whole(const std::vector<int>& chosen) const {
  const auto listed = [&](int tag) {
    return tag >= 0 && tag != opening_ && tag != end_tag_ &&
           std::find(candidates_.begin(), candidates_.end(), tag) != candidates_.end();
  };
  std::vector<int> followers;
  for (const int tag : chosen) {
    if (listed(follower_[static_cast<std::size_t>(tag)])) {
      followers.push_back(follower_[static_cast<std::size_t>(tag)]);
    }
  }
  // The groups of the chosen tags, their commonest tags first.
  std::vector<GroupMember> members;
  for (const int tag : chosen) {
    for (const GroupMember& member : groups_[static_cast<std::size_t>(tag)]) {
      if (listed(member.tag)) members.push_back(member);
    }
  }
  std::stable_sort(members.begin(), members.end(), [](const GroupMember& a, const GroupMember& b) {
    return a.citations > b.citations;
  });
  // With the tag before the last label, where the list has no end tag.
  const auto led = [&](std::vector<int> list) {
    if (end_tag_ >= 0 || list.size() < 2) return list;
    const int leader = leader_[static_cast<std::size_t>(list.back())];
    if (!listed(leader) || std::find(list.begin(), list.end(), leader) != list.end()) return list;
    // Appended only to be sorted in: Arranged moves it to its own place. The list may outgrow the
    // limit by this, which the loop below checks.
    list.push_back(leader);
    return Arranged(std::move(list));
  };
  std::vector<int> tags = chosen;
  for (const GroupMember& member : members) tags.push_back(member.tag);
  std::vector<int> with_followers = tags;
  with_followers.insert(with_followers.end(), followers.begin(), followers.end());
  std::vector<int> list = led(Arranged(std::move(with_followers)));
  while (list.size() > kMostLabels) {
    // The first pass still has all group members and drops only the followers. A pop may leave the
    // length unchanged where a member is present twice, hence the loop.
    list = led(Arranged(tags));
    if (list.size() <= kMostLabels || tags.size() == chosen.size()) break;
    tags.pop_back();
  }
  return list.size() <= kMostLabels ? list : std::vector<int>();
}

std::vector<std::vector<int>> OrderLists::Wanted() const {
  std::vector<std::vector<int>> lists;
  std::set<std::vector<int>> made;
  const auto add = [&](std::vector<int> list) {
    if (!list.empty() && made.insert(list).second) lists.push_back(std::move(list));
  };
  // Each choice in turn, as the digits of a number: 0 leaves the field out.
  std::vector<std::size_t> digit(choices_.size(), 0);
  // The number is raised before it is used, so the combination that leaves out every field is
  // never built, and the loop ends when all digits wrap to 0. Two fields with 3 and 1 choices give
  // 4 * 2 - 1 = 7 combinations; no fields give none.
  for (;;) {
    std::size_t f = 0;
    while (f < digit.size() && ++digit[f] > choices_[f].size()) digit[f++] = 0;
    if (f == digit.size()) break;
    std::vector<int> chosen;
    for (std::size_t i = 0; i < digit.size(); ++i) {
      if (digit[i] == 0) continue;
      const std::vector<int>& tags = choices_[i][digit[i] - 1];
      chosen.insert(chosen.end(), tags.begin(), tags.end());
    }
    add(Fitted(chosen, false));
    add(Fitted(chosen, true));
    add(Whole(chosen));
  }
  // The first tags in the order of the records.
  std::vector<int> first;
  for (const int tag : by_place_) {
    if (tag == end_tag_) continue;
    first.push_back(tag);
    const std::vector<int> list = Ordered(first);
    if (list.size() > kMostLabels) break;
    add(list);
  }
  return lists;
}

// Each tag is tried alone and together with those before it. For continued tags B and C, a list
// gains B, then C, then B and C. Ordered rebuilds the list by place, so an arrangement by groups
// is not kept.
std::vector<std::vector<int>> OrderLists::Continued(const std::vector<int>& list) const {
  std::vector<std::vector<int>> lists;
  if (list.size() < 2) return lists;
  const int last = Place(list.back());
  std::vector<int> more = list;
  for (const int tag : continued_) {
    if (Place(tag) >= last || std::find(list.begin(), list.end(), tag) != list.end()) continue;
    std::vector<int> one = list;
    one.push_back(tag);
    one = Ordered(std::move(one));
    // Each single addition gives the same length, so if one is too long, the rest are as well.
    if (one.size() > kMostLabels) break;
    lists.push_back(std::move(one));
    more.push_back(tag);
    std::vector<int> grown = Ordered(more);
    // For the first tag added, both lists are the same, and the second is skipped.
    if (grown.size() <= kMostLabels && grown != lists.back()) lists.push_back(std::move(grown));
  }
  return lists;
}

}  // namespace citeweld
