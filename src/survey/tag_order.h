#pragma once

#include <cstddef>
#include <vector>

#include "survey/marked_sample.h"

namespace citeweld {

/// The order in which the records hold some tags (indexes into the tag
/// table).
struct TagOrder {
  /// Per tag of the table its place, 0 first, -1 for tags not given. A tag
  /// that only some records hold is placed between the tags it stands
  /// between in those records, so a label list in this order follows the
  /// records even where the tags first met come late in the tag table.
  std::vector<int> place;
  /// after[a][b]: some citation tried has the first line of b after the
  /// first line of a (tags given only).
  std::vector<std::vector<bool>> after;

  /// Whether a label list may hold `b` after `a`: b is placed later, or
  /// some citation holds it after a. Where the records disagree on the
  /// order of two tags, a list may hold them either way.
  bool MayFollow(int a, int b) const {
    const auto i = static_cast<std::size_t>(a), j = static_cast<std::size_t>(b);
    return place[j] > place[i] || after[i][j];
  }
};

/// The order in which the records hold `tags`.
TagOrder RecordOrder(const MarkedSample& marked, const std::vector<int>& tags);

/// Per tag of the table: the tag whose line follows its lines (after their
/// continuation lines) in the most citations tried, or -1 for none.
std::vector<int> Followers(const MarkedSample& marked);

/// Per tag of the table: the tag whose lines come just before its lines in
/// the most citations tried, or -1 for none.
std::vector<int> Leaders(const MarkedSample& marked);

/// Per tag of the table: whether some citation tried has more than one
/// line of it.
std::vector<bool> Repeated(const MarkedSample& marked);

/// Per tag of the table: the citations tried in which an indented line
/// continues one of its lines.
std::vector<std::size_t> ContinuedIn(const MarkedSample& marked);

}  // namespace citeweld
