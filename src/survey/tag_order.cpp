#include "survey/tag_order.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

namespace citeweld {
namespace {

// before[a][b]: the citations in which tag a's first line comes before tag
// b's, a and b numbered in `tags`.
std::vector<std::vector<std::uint32_t>> Precedence(const MarkedSample& m,
                                                   const std::vector<int>& tags) {
  std::vector<int> number(m.tags.size(), -1);
  for (std::size_t i = 0; i < tags.size(); ++i) number[static_cast<std::size_t>(tags[i])] = static_cast<int>(i);
  std::vector<std::vector<std::uint32_t>> before(tags.size(),
                                                 std::vector<std::uint32_t>(tags.size(), 0));
  std::vector<std::size_t> seen_in(tags.size(), static_cast<std::size_t>(-1));
  std::vector<int> met;  // this citation's tags, in the order first met
  for (std::size_t c = 0; c < m.citations; ++c) {
    met.clear();
    for (std::size_t l = m.first_line[c]; l < m.first_line[c + 1]; ++l) {
      const MarkedSample::Line& line = m.lines[l];
      if (!line.label || line.tag < 0) continue;
      const int n = number[static_cast<std::size_t>(line.tag)];
      if (n < 0 || seen_in[static_cast<std::size_t>(n)] == c) continue;
      seen_in[static_cast<std::size_t>(n)] = c;
      for (const int earlier : met) {
        ++before[static_cast<std::size_t>(earlier)][static_cast<std::size_t>(n)];
      }
      met.push_back(n);
    }
  }
  return before;
}

}  // namespace

TagOrder RecordOrder(const MarkedSample& m, const std::vector<int>& tags) {
  const auto before = Precedence(m, tags);
  // The tags most citations hold are placed first; each later one goes
  // where it agrees with the most citations about the tags already placed.
  std::vector<std::size_t> by_use(tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) by_use[i] = i;
  std::stable_sort(by_use.begin(), by_use.end(), [&](std::size_t a, std::size_t b) {
    return m.citations_with[static_cast<std::size_t>(tags[a])] >
           m.citations_with[static_cast<std::size_t>(tags[b])];
  });
  std::vector<std::size_t> order;
  for (const std::size_t t : by_use) {
    // Agreement with `t` placed at the very start, then moved step by step.
    std::int64_t agree = 0;
    for (const std::size_t u : order) agree += before[t][u];
    std::int64_t best = agree;
    std::size_t best_at = 0;
    for (std::size_t at = 0; at < order.size(); ++at) {
      const std::size_t u = order[at];
      agree += static_cast<std::int64_t>(before[u][t]) - static_cast<std::int64_t>(before[t][u]);
      if (agree >= best) {  // ties: the later place, so a tag met alone goes last
        best = agree;
        best_at = at + 1;
      }
    }
    order.insert(order.begin() + static_cast<long>(best_at), t);
  }
  TagOrder result;
  result.place.assign(m.tags.size(), -1);
  result.after.assign(m.tags.size(), std::vector<bool>(m.tags.size(), false));
  for (std::size_t at = 0; at < order.size(); ++at) {
    result.place[static_cast<std::size_t>(tags[order[at]])] = static_cast<int>(at);
  }
  for (std::size_t a = 0; a < tags.size(); ++a) {
    for (std::size_t b = 0; b < tags.size(); ++b) {
      if (before[a][b] > 0) {
        result.after[static_cast<std::size_t>(tags[a])][static_cast<std::size_t>(tags[b])] = true;
      }
    }
  }
  return result;
}

namespace {

// Per pair of tags (a, b): the citations in which a line of b follows the
// lines of a (after their continuation lines).
std::map<std::pair<int, int>, std::size_t> Successions(const MarkedSample& m) {
  // Per pair, the citations counted and the last one counted (plus one),
  // so that each counts once.
  std::map<std::pair<int, int>, std::pair<std::size_t, std::size_t>> follows;
  for (std::size_t c = 0; c < m.citations; ++c) {
    int before = -1;
    for (std::size_t l = m.first_line[c]; l < m.first_line[c + 1]; ++l) {
      const MarkedSample::Line& line = m.lines[l];
      if (!line.label || line.tag == before) continue;
      if (before >= 0 && line.tag >= 0) {
        auto& [citations, counted] = follows.try_emplace({before, line.tag}, 0, 0).first->second;
        if (counted != c + 1) ++citations;
        counted = c + 1;
      }
      before = line.tag;
    }
  }
  std::map<std::pair<int, int>, std::size_t> citations;
  for (const auto& [pair, counted] : follows) citations.emplace(pair, counted.first);
  return citations;
}

// Per tag, the other tag of the pairs that hold it first (`second` false)
// or second, of the most citations; ties to the lower index.
std::vector<int> CommonestPartner(const MarkedSample& m, bool second) {
  std::vector<int> partner(m.tags.size(), -1);
  std::vector<std::size_t> most(m.tags.size(), 0);
  for (const auto& [pair, citations] : Successions(m)) {
    const auto [tag, other] = second ? std::pair(pair.second, pair.first) : pair;
    const std::size_t t = static_cast<std::size_t>(tag);
    if (citations > most[t] || (citations == most[t] && other < partner[t])) {
      most[t] = citations;
      partner[t] = other;
    }
  }
  return partner;
}

}  // namespace

std::vector<int> Followers(const MarkedSample& m) { return CommonestPartner(m, false); }

std::vector<int> Leaders(const MarkedSample& m) { return CommonestPartner(m, true); }

std::vector<bool> Repeated(const MarkedSample& m) {
  std::vector<bool> repeated(m.tags.size(), false);
  std::vector<std::size_t> lines(m.tags.size(), 0), seen_in(m.tags.size(), 0);
  for (std::size_t c = 0; c < m.citations; ++c) {
    for (std::size_t l = m.first_line[c]; l < m.first_line[c + 1]; ++l) {
      const MarkedSample::Line& line = m.lines[l];
      if (!line.label || line.tag < 0) continue;
      const std::size_t tag = static_cast<std::size_t>(line.tag);
      if (seen_in[tag] != c + 1) lines[tag] = 0;
      seen_in[tag] = c + 1;
      if (++lines[tag] > 1) repeated[tag] = true;
    }
  }
  return repeated;
}

std::vector<std::size_t> ContinuedIn(const MarkedSample& m) {
  std::vector<std::size_t> continued(m.tags.size(), 0);
  std::vector<std::size_t> last(m.tags.size(), static_cast<std::size_t>(-1));
  for (std::size_t c = 0; c < m.citations; ++c) {
    for (std::size_t l = m.first_line[c]; l < m.first_line[c + 1]; ++l) {
      const MarkedSample::Line& line = m.lines[l];
      if (line.kind != LineKind::kIndented || line.owner < 0) continue;
      const std::size_t tag = static_cast<std::size_t>(line.owner);
      if (last[tag] != c) ++continued[tag];
      last[tag] = c;
    }
  }
  return continued;
}

}  // namespace citeweld
