/*
 * Compares the marked line numbers each built row holds with those its citation should have given.
 * Row first works out which citations the row covers, by its opening lines and previous_, and
 * passes single ones to ScoreCitation; with explain on, mismatches are sorted into the counters
 * that become warnings. Rows must come in order, and the outcome passed in must outlive the
 * scorer, which only adds to its counts.
 */
#include "survey/trial_score.h"

#include <algorithm>
#include <iterator>

namespace citeweld {

TrialScore::TrialScore(const MarkedSample& marked, const std::vector<int>& tags,
                       std::size_t citations, bool explain, TrialOutcome& outcome)
    : marked_(marked),
      citations_(citations),
      explain_(explain),
      outcome_(outcome),
      field_of_(marked.tags.size(), -1),
      expected_(tags.size()) {
  for (std::size_t f = 0; f < tags.size(); ++f) {
    field_of_[static_cast<std::size_t>(tags[f])] = static_cast<int>(f);
  }
  const std::size_t n = tags.size();
  faults_.lost_repeats.assign(n, 0);
  faults_.lost_values.assign(n, 0);
  faults_.lost_lines.assign(n, 0);
  faults_.lost_line_citations.assign(n, 0);
}

void TrialScore::Row(const RowMarks& row) {
  // The row's citations: up to the last opening line in its first field.
  long last = -1;
  for (auto it = row[0].rbegin(); it != row[0].rend(); ++it) {
    if (marked_.lines[*it].opening) {
      last = marked_.lines[*it].citation;
      break;
    }
  }
  // A row without an opening line, or with one no later than the row before, is taken as the next
  // citation, so previous_ always advances.
  if (last <= previous_) last = previous_ + 1;
  const long first = previous_ + 1;
  previous_ = last;
  if (static_cast<std::size_t>(first) >= citations_) return;  // the line after the last
  if (last > first) {
    ++outcome_.merged_rows;
    // Capped at the citations tried: with 5 tried, a row covering 3 to 5 counts 2, citations 3 and
    // 4.
    faults_.merged_citations += static_cast<std::size_t>(
        std::min<long>(last, static_cast<long>(citations_) - 1) - first + 1);
    return;
  }
  ScoreCitation(static_cast<std::size_t>(first), row);
}

void TrialScore::ScoreCitation(std::size_t c, const RowMarks& row) {
  for (auto& ids : expected_) ids.clear();
  // first_line needs an entry past citation c, even for the last one. Ascending l leaves each
  // expected list sorted.
  for (std::size_t l = marked_.first_line[c]; l < marked_.first_line[c + 1]; ++l) {
    const MarkedSample::Line& line = marked_.lines[l];
    if (line.marked && line.owner >= 0 && field_of_[static_cast<std::size_t>(line.owner)] >= 0) {
      expected_[static_cast<std::size_t>(field_of_[static_cast<std::size_t>(line.owner)])]
          .push_back(static_cast<std::uint32_t>(l));
    }
  }
  bool right = true;
  std::map<JoinedLines, std::size_t> joined_here;
  for (std::size_t f = 0; f < expected_.size(); ++f) {
    // Order counts here but not below: 7, 5 against an expected 5, 7 makes the citation wrong, yet
    // yields no foreign or missing line.
    if (row[f] == expected_[f]) continue;
    right = false;
    std::vector<std::uint32_t> held = row[f];
    std::sort(held.begin(), held.end());
    std::vector<std::uint32_t> foreign, missing;
    std::set_difference(held.begin(), held.end(), expected_[f].begin(), expected_[f].end(),
                        std::back_inserter(foreign));
    std::set_difference(expected_[f].begin(), expected_[f].end(), held.begin(), held.end(),
                        std::back_inserter(missing));
    outcome_.foreign_lines += foreign.size();
    if (explain_) ExplainField(f, foreign, missing, joined_here);
  }
  // Joined lines were gathered per citation so that each kind raises the citation count once: 3
  // lines here and 2 in another give 5 lines, 2 citations.
  for (const auto& [what, count] : joined_here) {
    auto& entry = faults_.joined[what];
    entry.first += count;
    ++entry.second;
  }
  if (right) ++outcome_.right;
}

// What a line that joined a field not its own is, in words, and why it is there.
JoinedLines TrialScore::WhatJoined(const MarkedSample::Line& line) const {
  const std::string owner = line.owner >= 0 ? marked_.tags[static_cast<std::size_t>(line.owner)] : "";
  const bool listed = line.owner >= 0 && field_of_[static_cast<std::size_t>(line.owner)] >= 0;
  const char* out_of_order = "the record's fields are not in the labels' order there";
  if (line.kind == LineKind::kIndented && owner.empty()) {
    return {"indented line", "indented lines", "after untagged text", "", 0};
  }
  if (line.kind == LineKind::kIndented) {
    return {"continuation line", "continuation lines", "of " + owner,
            listed ? out_of_order : "list " + owner + ", or end the list before it", 0};
  }
  if (line.label) return {owner + " line", owner + " lines", "", out_of_order, 0};
  return {"untagged line", "untagged lines", "", "they begin like a label, so pass one keeps them",
          0};
}

void TrialScore::ExplainField(std::size_t f, const std::vector<std::uint32_t>& foreign,
                              const std::vector<std::uint32_t>& missing,
                              std::map<JoinedLines, std::size_t>& joined_here) {
  for (const std::uint32_t id : foreign) {
    JoinedLines what = WhatJoined(marked_.lines[id]);
    // The field is part of the map key, so it must be set before the count.
    what.field = f;
    ++joined_here[what];
  }
  std::size_t values = 0, repeats = 0, continuation = 0;
  for (const std::uint32_t id : missing) {
    if (marked_.lines[id].kind == LineKind::kIndented) {
      ++continuation;
    } else {
      ++values;
    }
  }
  for (const std::uint32_t id : expected_[f]) {
    if (marked_.lines[id].label) ++repeats;
  }
  if (values > 0) {
    // Only a partial loss of a repeated tag is lost_repeats: of 3 label lines, 2 missing count
    // there, all 3 missing go to lost_values.
    ++(repeats > 1 && values < repeats ? faults_.lost_repeats[f] : faults_.lost_values[f]);
  }
  if (continuation > 0) {
    faults_.lost_lines[f] += continuation;
    ++faults_.lost_line_citations[f];
  }
}

}  // namespace citeweld
