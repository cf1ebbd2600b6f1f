#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "by_tag/tag_layout.h"
#include "engine/convert_pass.h"
#include "engine/pass_settings.h"
#include "survey/download_scan.h"

namespace citeweld {

/// Longest tag the survey tells apart.
inline constexpr std::size_t kMaxTagLength = 8;
/// Widest tag column the survey considers: the longest label the passes take.
inline constexpr int kMaxTagWidth = kMaxLabelLength;

/// What a line looks like at its start.
enum class LineKind : std::uint8_t {
  kBlank,      ///< empty, or blanks only
  kIndented,   ///< blanks, then text: a continuation line
  kDashTag,    ///< a tag, blanks up to a dash, then a blank or the end ("TI  - text")
  kSpacedTag,  ///< a tag, one blank, then text ("TI text")
  kBareTag,    ///< a tag and nothing else but blanks ("ER")
  kOther,      ///< anything else
  kReferTag,   ///< "%", a character, then a blank or the end ("%A Name")
};

/// The start of one line, as far as the survey cares.
struct LineShape {
  LineKind kind = LineKind::kOther;
  std::uint8_t tag_length = 0;  ///< tags: characters of the tag
  std::uint8_t width = 0;       ///< kDashTag: columns before the dash; other tags: tag_length
  bool data_in_place = true;    ///< kDashTag: no second blank after "- "
  bool has_text = false;        ///< tags: something follows the dash or the blank
  std::uint32_t indent = 0;     ///< kIndented: leading blanks
};

/// Looks at a line's head: a tag is a capital letter followed by capitals
/// and digits, at most kMaxTagLength in all, or a refer tag: "%" and a
/// printable character.
inline LineShape ShapeOf(const ScannedLine& line);

/// How labels stand in the download: a tag column of `width` characters
/// ended by a dash (data from width + 3) or by one blank (data from width + 2);
/// refer tags are 2 characters, data from column 4.
struct Layout {
  LineKind kind = LineKind::kOther;  ///< kDashTag or kSpacedTag; kOther: none found
  int width = 0;

  bool Found() const {
    return kind == LineKind::kDashTag || kind == LineKind::kSpacedTag ||
           kind == LineKind::kReferTag;
  }
  int DataColumn() const { return kind == LineKind::kDashTag ? width + 3 : width + 2; }
  bool IsLabel(const LineShape& s) const {
    if (kind == LineKind::kReferTag) return s.kind == LineKind::kReferTag;
    if (kind == LineKind::kDashTag) {
      // The dash may stand early, as in "GN - text": the reading by tag
      // takes such a line as a tag line too.
      return (s.kind == LineKind::kDashTag && s.width <= width) ||
             (s.kind == LineKind::kBareTag && s.tag_length <= width);
    }
    return (s.kind == LineKind::kSpacedTag || s.kind == LineKind::kBareTag) &&
           s.tag_length == width;
  }
};

/// The reading by tag's kind of layout for a layout's kind of label line.
inline TagLayout::Kind TagLayoutKind(LineKind kind) {
  return kind == LineKind::kDashTag    ? TagLayout::Kind::kDash
         : kind == LineKind::kReferTag ? TagLayout::Kind::kRefer
                                       : TagLayout::Kind::kBlank;
}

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
  std::uint64_t LabelLines(const Layout& layout) const;

 private:
  static constexpr std::size_t kWidths = 16;  // above kMaxTagWidth and kMaxTagLength
  std::array<std::uint64_t, 7 * kWidths> counts_{};
};

/// The layout that most lines fit, or none (kind kOther) with the reason.
Layout ChooseLayout(const ShapeCounts& counts, std::string& why_not);

/// The tag of a tag-shaped line.
inline std::string_view TagOf(const LineShape& s, std::string_view head) {
  return head.substr(0, s.tag_length);
}

namespace survey_detail {

inline bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsTagChar(char c) { return IsCapital(c) || (c >= '0' && c <= '9'); }

}  // namespace survey_detail

[[gnu::always_inline]] inline LineShape ShapeOf(const ScannedLine& line) {
  using namespace survey_detail;
  LineShape s;
  const std::string_view h = line.head;
  if (line.length == 0) {
    s.kind = LineKind::kBlank;
    return s;
  }
  if (h[0] == ' ') {
    const std::size_t blanks = LeadingBlanks(h);
    if (blanks == h.size() && (line.length == h.size() || line.all_blank_beyond_head)) {
      s.kind = LineKind::kBlank;
      return s;
    }
    s.kind = LineKind::kIndented;
    s.indent = static_cast<std::uint32_t>(blanks);
    return s;
  }
  if (h[0] == '%') {
    // "%A Name", "%A": refer.
    if (h.size() < 2 || h[1] <= ' ' || h[1] > '~' || (line.length > 2 && (h.size() < 3 || h[2] != ' '))) {
      return s;
    }
    s.kind = LineKind::kReferTag;
    s.tag_length = 2;
    s.width = 2;
    s.has_text = line.length > 3;
    s.data_in_place = line.length <= 3 || (h.size() > 3 && h[3] != ' ');
    return s;
  }
  if (!IsCapital(h[0])) return s;
  std::size_t t = 1;
  while (t < h.size() && IsTagChar(h[t])) {
    if (++t > kMaxTagLength) return s;
  }
  s.tag_length = static_cast<std::uint8_t>(t);
  s.width = s.tag_length;
  std::size_t after = t;
  while (after < h.size() && h[after] == ' ') ++after;
  if (after == line.length) {
    s.kind = LineKind::kBareTag;
    return s;
  }
  if (after == h.size()) return s;  // a head cut inside blanks: not a tag line
  if (h[after] == '-' &&
      (after + 1 == line.length || (after + 1 < h.size() && h[after + 1] == ' '))) {
    if (after > static_cast<std::size_t>(kMaxTagWidth)) return s;
    s.kind = LineKind::kDashTag;
    s.width = static_cast<std::uint8_t>(after);
    s.data_in_place = after + 2 >= line.length || (after + 2 < h.size() && h[after + 2] != ' ');
    s.has_text = after + 2 < line.length;
    return s;
  }
  if (after == t + 1) {
    s.kind = LineKind::kSpacedTag;
    s.has_text = true;
  }
  return s;
}

}  // namespace citeweld
