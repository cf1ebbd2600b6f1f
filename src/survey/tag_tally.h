#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "survey/download_scan.h"

namespace citeweld {

/// Longest tag the survey tells apart.
inline constexpr std::size_t kMaxTagLength = 8;
/// Widest tag column (label length) the survey considers.
inline constexpr int kMaxTagWidth = 12;

/// What a line looks like at its start.
enum class LineKind : std::uint8_t {
  kBlank,      ///< empty, or blanks only
  kIndented,   ///< blanks, then text: a continuation line
  kDashTag,    ///< a tag, blanks up to a dash, then a blank or the end ("TI  - text")
  kSpacedTag,  ///< a tag, one blank, then text ("TI text")
  kBareTag,    ///< a tag and nothing else but blanks ("ER")
  kOther,      ///< anything else
};

/// The start of one line, as far as the survey cares.
struct LineShape {
  LineKind kind = LineKind::kOther;
  std::uint8_t tag_length = 0;  ///< tags: characters of the tag
  std::uint8_t width = 0;       ///< kDashTag: columns before the dash; other tags: tag_length
  bool data_in_place = true;    ///< kDashTag: no second blank after "- "
  std::uint32_t indent = 0;     ///< kIndented: leading blanks
};

/// Looks at a line's head: a tag is a capital letter followed by capitals
/// and digits, at most kMaxTagLength in all.
inline LineShape ShapeOf(const ScannedLine& line);

/// How labels stand in the download: a tag column of `width` characters
/// ended by a dash (data from width + 3) or by one blank (data from width + 2).
struct Layout {
  LineKind kind = LineKind::kOther;  ///< kDashTag or kSpacedTag; kOther: none found
  int width = 0;

  bool Found() const { return kind == LineKind::kDashTag || kind == LineKind::kSpacedTag; }
  int DataColumn() const { return kind == LineKind::kDashTag ? width + 3 : width + 2; }
  bool IsLabel(const LineShape& s) const {
    if (kind == LineKind::kDashTag) {
      return (s.kind == LineKind::kDashTag && s.width == width) ||
             (s.kind == LineKind::kBareTag && s.tag_length <= width);
    }
    return (s.kind == LineKind::kSpacedTag || s.kind == LineKind::kBareTag) &&
           s.tag_length == width;
  }
};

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
  std::array<std::uint64_t, 6 * kWidths> counts_{};
};

/// The layout that most lines fit, or none (kind kOther) with the reason.
Layout ChooseLayout(const ShapeCounts& counts, std::string& why_not);

/// The tag of a tag-shaped line.
inline std::string_view TagOf(const LineShape& s, std::string_view head) {
  return head.substr(0, s.tag_length);
}

/// A tag of `length` (1 to 8) characters at `p` as a number; 8 bytes must
/// be readable at `p`.
inline std::uint64_t TagKey(const char* p, std::size_t length) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native != std::endian::little) {
    std::memcpy(&word, p, length < 8 ? length : 8);
    return word;
  }
  std::memcpy(&word, p, 8);
  return length >= 8 ? word : word & ((std::uint64_t{1} << (8 * length)) - 1);
}

/// Per tag, over the whole download.
struct TagRow {
  std::string tag;
  std::uint64_t lines = 0;
  std::uint64_t citations = 0;           ///< citations that have it
  std::uint64_t continuation_lines = 0;  ///< indented lines right after its lines
  std::uint64_t max_repeats = 0;         ///< most lines of it in one citation
};

/// Counts tags, citations and continuation lines for a chosen layout and
/// opening tag, one line at a time, in constant memory (at most kMaxTags
/// tags are told apart; the lines of further tags count as label lines).
class TagTally {
 public:
  static constexpr std::size_t kMaxTags = 256;

  TagTally(Layout layout, std::string opening_tag);

  /// One line; `head` holds at least the tag and 8 readable bytes follow
  /// its start.
  void Add(const LineShape& shape, std::string_view head) {
    if (layout_.IsLabel(shape)) {
      AddLabel(shape, head);
      return;
    }
    if (shape.kind == LineKind::kIndented) {
      if (!seen_other_than_indented_) ++leading_continuations_;
      ++continuation_lines_;
      ++indents_[shape.indent < 64 ? shape.indent : 64];
      if (last_owner_ >= 0) ++rows_[static_cast<std::size_t>(last_owner_)].continuation_lines;
      return;
    }
    seen_other_than_indented_ = true;
    last_owner_ = -1;
  }
  /// Closes the last citation.
  void Finish();

  /// Adds the counts of `next`, a tally of the lines that follow this one's
  /// (not finished), as if this tally had counted them itself.
  void Absorb(const TagTally& next);

  /// Index of `tag` in Rows(), or -1.
  int Find(std::string_view tag) const;
  /// Index of the opening tag in Rows(), or -1 before it is met.
  int OpeningIndex() const { return opening_index_; }
  const std::string& OpeningTag() const { return opening_; }

  const std::vector<TagRow>& Rows() const { return rows_; }
  std::uint64_t Citations() const { return citations_; }
  std::uint64_t LabelLines() const { return label_lines_; }
  std::uint64_t DataInPlace() const { return data_in_place_; }
  std::uint64_t ContinuationLines() const { return continuation_lines_; }
  std::uint64_t UntabledTagLines() const { return untabled_lines_; }
  /// The commonest indent of continuation lines (0 when there are none) and
  /// the lines that have it.
  int ContinuationIndent(std::uint64_t& lines) const;

 private:
  void AddLabel(const LineShape& shape, std::string_view head) {
    seen_other_than_indented_ = true;
    ++label_lines_;
    if (shape.data_in_place) ++data_in_place_;
    const std::uint64_t key = TagKey(head.data(), shape.tag_length);
    const int index = key == last_key_ ? last_index_ : Lookup(key, TagOf(shape, head));
    last_key_ = key;
    last_index_ = index;
    last_owner_ = index;
    if (index < 0) {
      ++untabled_lines_;
      return;
    }
    if (index == opening_index_) {
      if (in_a_citation_) CloseCitation();
      in_a_citation_ = true;
      ++citations_;
    }
    const std::size_t i = static_cast<std::size_t>(index);
    ++rows_[i].lines;
    if (!in_a_citation_) {
      ++before_first_[i];
    } else if (in_citation_[i]++ == 0) {
      touched_.push_back(static_cast<std::uint16_t>(i));
    }
  }
  int Lookup(std::uint64_t key, std::string_view tag);
  void Touch(std::size_t index, std::uint32_t lines);
  void CloseCitation();

  Layout layout_;
  std::string opening_;
  int opening_index_ = -1;
  std::vector<TagRow> rows_;
  std::vector<std::int16_t> slots_;  // open addressing over rows_, by tag key
  std::vector<std::uint64_t> keys_;  // the key in each slot
  std::uint64_t last_key_ = 0;       // the tag of the last label line, and its row
  int last_index_ = -1;
  std::vector<std::uint32_t> in_citation_;
  // For Absorb: the lines of each tag before the first opening line, the
  // indented lines before any other line, and whether there was another.
  std::vector<std::uint32_t> before_first_;
  std::uint64_t leading_continuations_ = 0;
  bool seen_other_than_indented_ = false;
  std::vector<std::uint16_t> touched_;
  bool in_a_citation_ = false;
  int last_owner_ = -1;  // tag whose field an indented line continues
  std::uint64_t citations_ = 0;
  std::uint64_t label_lines_ = 0;
  std::uint64_t data_in_place_ = 0;
  std::uint64_t continuation_lines_ = 0;
  std::uint64_t untabled_lines_ = 0;
  std::array<std::uint64_t, 65> indents_{};  // by indent, the last for 64 and more
};

namespace survey_detail {

inline bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsTagChar(char c) { return IsCapital(c) || (c >= '0' && c <= '9'); }

inline std::size_t LeadingBlanks(std::string_view h) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (h.size() - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, h.data() + i, 8);
      word ^= 0x2020202020202020u;
      if (word != 0) return i + static_cast<std::size_t>(std::countr_zero(word)) / 8;
      i += 8;
    }
  }
  while (i < h.size() && h[i] == ' ') ++i;
  return i;
}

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
    return s;
  }
  if (after == t + 1) s.kind = LineKind::kSpacedTag;
  return s;
}

}  // namespace citeweld
