#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "survey/line_shape.h"
#include "survey/survey_sample.h"
#include "survey/tag_tally.h"

namespace citeweld {

/// The sample as the label trials hand it to the passes: every line cut to
/// the first bytes that the passes and the reading by tag decide from,
/// with a marker ("@") where it had more text. They decide from those
/// bytes, a line's length and whether it has text past them only, so they
/// decide as on the real text; the judge knows each field's lines by their
/// numbers.
struct MarkedSample {
  /// At most this many citations are tried.
  static constexpr std::size_t kMaxCitations = 2000;

  /// What is known of each line of the sample.
  // One per line of the sample, so kept small: a tag index is below
  // TagTally::kMaxTags.
  struct Line {
    std::int16_t tag = -1;       // label lines: tag index (-1: not in the table)
    std::int16_t owner = -1;     // the tag whose field the line belongs to, -1 for none
    std::int32_t citation = -1;  // -1 before the first citation
    LineKind kind = LineKind::kOther;
    bool label = false;
    bool marked = false;  // cut short, with a marker for the text past its first bytes
    bool opening = false;
  };

  std::vector<std::string> tags;  ///< the tag table's names when the trial began
  std::vector<std::size_t> citations_with;  ///< per tag: the citations tried that have it
  int opening = -1;               ///< the opening tag's index
  std::string skeleton;           ///< the marked lines, LF ended
  std::vector<Line> lines;
  std::vector<std::size_t> first_line;  ///< per citation, and one past the last
  std::vector<std::size_t> cut;         ///< skeleton bytes to try c citations, per c
  std::size_t citations = 0;            ///< citations that can be tried
};

/// Marks the sample of a download in `layout` with the tags of `tally`.
MarkedSample MarkSample(const SurveySample& sample, const TagLayout& layout, const TagTally& tally);

}  // namespace citeweld
