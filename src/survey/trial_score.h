#pragma once

#include <compare>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "survey/marked_sample.h"
#include "survey/trial_run.h"

namespace citeweld {

/// What trying one label list on the sample gave.
struct TrialOutcome {
  std::vector<int> tags;              ///< indexes into the tag table, in output order
  std::size_t citations = 0;          ///< citations tried
  std::size_t right = 0;              ///< rows of exactly one citation, every field its own text
  std::size_t wanted = 0;             ///< wanted fields (title, authors, source, year, DOI) listed
  unsigned wanted_mask = 0;           ///< which: the title the highest bit, the DOI the lowest
  std::size_t merged_rows = 0;        ///< rows that hold two or more citations
  std::size_t foreign_lines = 0;      ///< lines that joined a field not their own
  std::vector<std::string> warnings;  ///< one line each, when explained
};

/// Lines that joined a field not their own, told apart for the warnings.
struct JoinedLines {
  std::string one, many;  ///< what they are, for one line and for more
  std::string which;      ///< "of TAG", or nothing
  std::string why;        ///< the cause and the cure, or nothing
  std::size_t field = 0;  ///< the field they joined
  auto operator<=>(const JoinedLines&) const = default;
};

/// What went wrong in the rows of a trial, for its warnings.
struct TrialFaults {
  std::map<JoinedLines, std::pair<std::size_t, std::size_t>> joined;  ///< lines, citations
  // Per field: citations that kept only some repeats, that lost a value,
  // continuation lines lost and the citations they were lost in.
  std::vector<std::size_t> lost_repeats, lost_values, lost_lines, lost_line_citations;
  std::size_t merged_citations = 0;  ///< citations in rows of two or more
};

/// Scores the rows of one trial: a citation is right when its row is its
/// own and every field holds exactly the lines of its tag and their
/// continuation lines, in order. With `explain`, also gathers the faults.
class TrialScore {
 public:
  TrialScore(const MarkedSample& marked, const std::vector<int>& tags, std::size_t citations,
             bool explain, TrialOutcome& outcome);

  /// The next row pass two built.
  void Row(const RowMarks& row);
  const TrialFaults& Faults() const { return faults_; }

 private:
  void ScoreCitation(std::size_t citation, const RowMarks& row);
  void ExplainField(std::size_t field, const std::vector<std::uint32_t>& foreign,
                    const std::vector<std::uint32_t>& missing,
                    std::map<JoinedLines, std::size_t>& joined_here);
  JoinedLines WhatJoined(const MarkedSample::Line& line) const;

  const MarkedSample& marked_;
  std::size_t citations_;
  bool explain_;
  TrialOutcome& outcome_;
  std::vector<int> field_of_;  // by tag index: the field it fills, or -1
  long previous_ = -1;         // the last citation of the row before
  std::vector<std::vector<std::uint32_t>> expected_;
  TrialFaults faults_;
};

}  // namespace citeweld
