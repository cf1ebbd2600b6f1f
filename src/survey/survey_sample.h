#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "survey/download_scan.h"
#include "survey/line_shape.h"
#include "survey/system_pages.h"

namespace citeweld {

/// The first lines of a download, kept for choosing the opening tag and for
/// trying label lists: each line's shape, length and first bytes.
class SurveySample {
 public:
  /// Lines kept at most: a few thousand citations of any common export.
  static constexpr std::size_t kMaxLines = std::size_t{1} << 17;
  /// Bytes of a line kept: enough for any tag column and its dash.
  static constexpr std::size_t kHeadBytes = 16;
  static constexpr std::uint8_t kTextFurther = 255;

  struct Line {
    std::uint32_t length = 0;  // capped at 2^32 - 1
    LineShape shape;
    std::uint8_t head_size = 0;
    /// Bytes up to the last that is neither a blank nor a tab, at most
    /// kTextFurther, which also stands for text past the head.
    std::uint8_t text_end = 0;
    char head[kHeadBytes] = {};
    std::string_view Head() const { return {head, head_size}; }
  };

  /// The lines, in pages of their own: a few MiB, given back when it goes.
  using LineList = std::vector<Line, SystemPages<Line>>;

  SurveySample() = default;
  bool Full() const { return lines_.size() >= kMaxLines; }
  void Add(const ScannedLine& line, const LineShape& shape) {
    if (lines_.empty()) lines_.reserve(kMaxLines);
    AddLine(line, shape);
  }
  const LineList& Lines() const { return lines_; }
  /// True when the sample holds the whole download.
  bool Whole() const { return whole_; }
  void SetWhole(bool whole) { whole_ = whole; }

 private:
  void AddLine(const ScannedLine& line, const LineShape& shape);
  LineList lines_;
  bool whole_ = false;
};

/// The tag that begins the citations: the tag that most often stands first
/// after an empty line or at the start; empty when no line is a label line.
std::string ChooseOpeningTag(const SurveySample& sample, const TagLayout& layout);

}  // namespace citeweld
