#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "survey/tag_tally.h"

namespace citeweld {

/// The first lines of a download, kept for choosing the opening tag and for
/// trying label lists: each line's shape, length and first bytes.
class SurveySample {
 public:
  /// Lines kept at most: a few thousand citations of any common export.
  static constexpr std::size_t kMaxLines = std::size_t{1} << 17;
  /// Bytes of a line kept: enough for any tag column and its dash.
  static constexpr std::size_t kHeadBytes = 16;

  struct Line {
    std::uint32_t length = 0;  // capped at 2^32 - 1
    LineShape shape;
    std::uint8_t head_size = 0;
    char head[kHeadBytes] = {};
    std::string_view Head() const { return {head, head_size}; }
  };

  SurveySample() = default;
  bool Full() const { return lines_.size() >= kMaxLines; }
  void Add(const ScannedLine& line, const LineShape& shape) {
    if (lines_.empty()) lines_.reserve(kMaxLines);
    AddLine(line, shape);
  }
  const std::vector<Line>& Lines() const { return lines_; }
  /// True when the sample holds the whole download.
  bool Whole() const { return whole_; }
  void SetWhole(bool whole) { whole_ = whole; }

 private:
  void AddLine(const ScannedLine& line, const LineShape& shape);
  std::vector<Line> lines_;
  bool whole_ = false;
};

/// The tag that begins the citations: the tag that most often stands first
/// after an empty line or at the start; empty when no line is a label line.
std::string ChooseOpeningTag(const SurveySample& sample, const Layout& layout);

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

/// Tries label lists on the sample with the engine's own two passes and
/// finds the best one. The sample's data are replaced by line markers first
/// (the passes decide from a line's first columns, its blanks and its
/// length only), so that every field of every row can be traced to the
/// lines it came from.
class LabelTrial {
 public:
  /// At most this many citations are tried.
  static constexpr std::size_t kMaxCitations = 2000;
  /// Citations of the quick first round of the search.
  static constexpr std::size_t kScreenCitations = 40;

  LabelTrial(const SurveySample& sample, const Layout& layout, const TagTally& tally);

  std::size_t Citations() const { return citations_; }
  /// Tags the trial knows: the tag table's first ones.
  std::size_t Tags() const { return tags_.size(); }

  /// Tries `tags` (indexes into the tag table) on the first `citations`
  /// citations; with `explain`, fills in the warnings.
  TrialOutcome Try(const std::vector<int>& tags, std::size_t citations, bool explain) const;

  /// Searches label lists of 4 to 6 tags that every citation tried has
  /// (and that `allowed`, when given, allows by tag index), the opening tag
  /// first, in the order of the records; returns the best, or an outcome
  /// without tags and the reason in `why_not`. Uses nothing but the trial's
  /// own data, so it may run beside the reading of the rest of the file.
  TrialOutcome Search(std::string& why_not, const std::vector<bool>* allowed = nullptr) const;

  /// The labels of `tags`, as typed.
  std::vector<std::string> Labels(const std::vector<int>& tags) const;

 private:
  // The work file and the output of a trial, kept for their memory.
  struct Buffers {
    std::string work;
    std::string output;
  };
  TrialOutcome TryWith(const std::vector<int>& tags, std::size_t citations, bool explain,
                       Buffers& buffers) const;
  // Tries the lists on the first `citations` citations, side by side.
  std::vector<TrialOutcome> TryAll(const std::vector<std::vector<int>>& lists,
                                   std::size_t citations) const;

  struct LineInfo {
    int tag = -1;       // label lines: tag index (-1: not in the table)
    int owner = -1;     // the tag whose field the line belongs to, -1 for none
    int citation = -1;  // -1 before the first citation
    LineKind kind = LineKind::kOther;
    bool label = false;
    bool marked = false;  // carries a marker, so its text shows in the output
    bool opening = false;
  };

  const Layout layout_;
  std::vector<std::string> tags_;  // the tag table's names when the trial began
  std::vector<int> every_;         // tags in every citation tried
  int opening_ = -1;
  std::string skeleton_;  // the sample with markers, LF lines
  std::vector<LineInfo> info_;
  std::vector<std::size_t> first_line_;  // per citation, and one past the last
  std::vector<std::size_t> cut_;         // skeleton bytes to try c citations, per c
  std::size_t citations_ = 0;
  mutable Buffers buffers_;  // for Try
};

/// Which wanted field a tag holds: 0 title, 1 authors, 2 source, 3 year,
/// 4 DOI, -1 none.
int WantedField(std::string_view tag);

}  // namespace citeweld
