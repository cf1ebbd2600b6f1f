#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tags/tag_layout.h"
#include "engine/convert_pass.h"
#include "engine/pass_settings.h"
#include "survey/download_scan.h"

namespace citeweld {

/// Widest tag column the survey considers: the longest label the passes take.
inline constexpr int kMaxTagWidth = kMaxLabelLength;

/// The shape of a line as the scanner hands it out (tags/tag_lexer.h).
[[gnu::always_inline]] inline LineShape ShapeOf(const ScannedLine& line) {
  return ShapeOf(line.head, line.length, line.all_blank_beyond_head);
}

/// The layout that a kind of tag line and a tag column give, with the data
/// column it implies: a dash layout's data begins three columns after the
/// tag column, a blank layout's two, refer's at column 4.
TagLayout SurveyedLayout(TagLayout::Kind kind, int width);

/// Lines of each shape and width over the whole download.
class ShapeCounts {
 public:
  void Add(const LineShape& s) {
    // One counter per kind and width, so that no branch depends on the kind.
    ++counts_[static_cast<std::size_t>(s.kind) * kWidths + s.width];
  }
  std::uint64_t Of(LineKind kind, std::size_t width) const {
    return counts_[static_cast<std::size_t>(kind) * kWidths + width];
  }
  void Add(const ShapeCounts& more) {
    for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += more.counts_[i];
  }
  std::uint64_t Blank() const { return Of(LineKind::kBlank, 0); }
  std::uint64_t Indented() const { return Of(LineKind::kIndented, 0); }
  std::uint64_t Other() const;
  std::uint64_t Tagged() const;
  /// Label lines that `layout` would see.
  std::uint64_t LabelLines(const TagLayout& layout) const;

 private:
  static constexpr std::size_t kWidths = 16;  // above kMaxTagWidth and kMaxTagLength
  std::array<std::uint64_t, 7 * kWidths> counts_{};
};

/// The layout that most lines fit, or none (kind kOther) with the reason.
TagLayout ChooseLayout(const ShapeCounts& counts, std::string& why_not);

}  // namespace citeweld
