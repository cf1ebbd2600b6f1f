#include "survey/tag_groups.h"

#include <algorithm>
#include <map>
#include <utility>

namespace citeweld {
namespace {

// What is known of one tag between the lines of another.
struct Tally {
  std::size_t citations = 0;
  std::size_t last_citation = 0;  // the last citation counted, plus one
  double distances = 0;           // summed over every time it stands there
  std::size_t times = 0;
};

}  // namespace

std::vector<std::vector<GroupMember>> RepeatGroups(const MarkedSample& m) {
  const std::size_t tags = m.tags.size();
  // Per (repeated tag, tag between its lines), sparse: few tags repeat so.
  std::map<std::pair<int, int>, Tally> between;
  std::vector<int> sequence;  // a citation's label lines' tags, a run of one tag once
  std::vector<std::size_t> last_at(tags, 0), seen_in(tags, 0);
  std::vector<std::size_t> next_at;  // per place in the sequence: the next of its tag, or 0
  for (std::size_t c = 0; c < m.citations; ++c) {
    sequence.clear();
    for (std::size_t l = m.first_line[c]; l < m.first_line[c + 1]; ++l) {
      const MarkedSample::Line& line = m.lines[l];
      if (!line.label || line.tag < 0 || (!sequence.empty() && sequence.back() == line.tag)) {
        continue;
      }
      sequence.push_back(line.tag);
    }
    next_at.assign(sequence.size(), 0);
    for (std::size_t i = 0; i < sequence.size(); ++i) {
      const std::size_t tag = static_cast<std::size_t>(sequence[i]);
      if (seen_in[tag] == c + 1) next_at[last_at[tag]] = i;
      seen_in[tag] = c + 1;
      last_at[tag] = i;
    }
    // Each stretch from a line of a tag to its next line.
    for (std::size_t i = 0; i < sequence.size(); ++i) {
      for (std::size_t j = i + 1; j < next_at[i]; ++j) {
        Tally& t = between[{sequence[i], sequence[j]}];
        if (t.last_citation != c + 1) ++t.citations;
        t.last_citation = c + 1;
        t.distances += static_cast<double>(j - i);
        ++t.times;
      }
    }
  }
  std::vector<std::vector<GroupMember>> groups(tags);
  for (const auto& [pair, t] : between) {
    groups[static_cast<std::size_t>(pair.first)].push_back(
        {pair.second, t.citations, t.distances / static_cast<double>(t.times)});
  }
  for (std::vector<GroupMember>& group : groups) {
    std::stable_sort(group.begin(), group.end(), [](const GroupMember& a, const GroupMember& b) {
      return a.distance < b.distance;
    });
  }
  return groups;
}

}  // namespace citeweld
