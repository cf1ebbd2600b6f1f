#pragma once

#include <cstddef>
#include <vector>

#include "survey/marked_sample.h"

namespace citeweld {

/// A tag whose lines stand between two lines of a tag that repeats in a
/// record, as an author's identifier and address stand between the names
/// of two authors: together they make a group that repeats.
struct GroupMember {
  int tag = -1;
  std::size_t citations = 0;  ///< the citations tried in which it stands there
  /// Its mean distance, in lines of other tags (a run of one tag counted
  /// once), from the line of the repeated tag before it.
  double distance = 0;
};

/// Per tag of the table: the tags whose lines stand between two of its
/// lines in some citation tried, in the order they stand after its lines
/// (the nearest first), empty for a tag that does not repeat so.
std::vector<std::vector<GroupMember>> RepeatGroups(const MarkedSample& marked);

}  // namespace citeweld
