#pragma once

#include <cstddef>
#include <vector>

#include "survey/marked_sample.h"
#include "survey/tag_groups.h"

namespace citeweld {

/// Label lists made from the order in which the records hold their tags,
/// for the search to try besides the lists it grows: the opening tag
/// first; wanted tags in that order, each followed by the tag that follows
/// it in most records, so that the lines of that tag end the field; the end
/// tag last, where the layout has one. The form's rules put the lines of a
/// tag not listed into the field before, and end a record at the first
/// line that is not a label once the last label but one is filled, so that
/// such lists hold fields whole that lists grown one tag at a time miss.
class OrderLists {
 public:
  /// `candidates`: the tags a list may hold besides the opening one;
  /// `place`: per tag its place in the order of the records; `field`: per
  /// tag the wanted field it holds, or -1; `end_tag`: the end tag's index,
  /// or -1.
  OrderLists(const MarkedSample& marked, std::vector<int> candidates, std::vector<int> place,
             std::vector<int> field, int end_tag);

  /// A list for each choice of wanted fields and of their tags (up to two
  /// tags of a field, each alone or both), at most 12 labels each; and each
  /// again with every tag before the last of its tags that repeats in a
  /// record, so that no line that is not a label stands before that tag's
  /// lines: after one, the form's rules let each repeat replace the one
  /// before; and each again with the tags that keep its fields whole
  /// (Whole). Then the first tags of the records, 2 to 12 of them, with the
  /// end tag last.
  std::vector<std::vector<int>> Wanted() const;

  /// `list` with tags that have continuation lines added between its
  /// first and last labels: each alone, and the most continued first, one
  /// more at a time, up to 12 labels.
  std::vector<std::vector<int>> Continued(const std::vector<int>& list) const;

 private:
  // The choices of tags for each wanted field the candidates hold, at most
  // kMaxWantedLists lists in all.
  void ChooseTags(const MarkedSample& marked);
  // The list for the wanted tags `chosen`: with their followers and the end
  // tag, and with `fill`, every tag before the last of them that repeats
  // (nothing when none does); without the followers, then the end tag,
  // where it would be too long; empty when it still is.
  std::vector<int> Fitted(std::vector<int> chosen, bool fill) const;
  // The list for the wanted tags `chosen` with the tags that keep their
  // fields whole under the form's rules: of each that repeats in a record,
  // its group (RepeatGroups), in the order the group's lines stand, so
  // that the cursor meets each in turn and the repeats join; and, without
  // an end tag, the tag before the last label in the records, so that the
  // last label but one is filled when the last one comes and the record
  // does not end before it. With the followers where they fit; the rarest
  // tags of the groups left out where the list is too long; empty when it
  // still is.
  std::vector<int> Whole(const std::vector<int>& chosen) const;
  // Ordered, but each group in the order its lines stand from its first
  // tag in the list.
  std::vector<int> Arranged(std::vector<int> tags) const;
  // `tags` with the opening tag first, the end tag last and the rest in
  // the order of the records, each once.
  std::vector<int> Ordered(std::vector<int> tags) const;
  int Place(int tag) const { return place_[static_cast<std::size_t>(tag)]; }

  const int opening_;
  const int end_tag_;
  const std::vector<int> candidates_;
  const std::vector<int> place_;
  const std::vector<int> field_;
  const std::vector<int> follower_;
  const std::vector<int> leader_;
  const std::vector<std::vector<GroupMember>> groups_;  // per tag, RepeatGroups
  const std::vector<bool> repeats_;  // per tag: more than one line in some citation tried
  std::vector<int> continued_;  // candidates with continuation lines, the most continued first
  std::vector<int> by_place_;   // the candidates in the order of the records
  // Per wanted field the download has: the tags it may be listed with.
  std::vector<std::vector<std::vector<int>>> choices_;
};

}  // namespace citeweld
