#pragma once

// The one rule for what a line of a tagged download is. The survey counts
// the shapes of all lines over every width; a layout (tag_layout.h) says
// which shapes are its tag lines; the readings by tag and the survey both
// read every line through ShapeOf, so that they never disagree on a line.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace citeweld {

/// Longest tag there is: the longest label the form takes.
inline constexpr std::size_t kMaxTagLength = 12;

/// What a line looks like at its start.
enum class LineKind : std::uint8_t {
  kBlank,      ///< empty, or blanks and tabs only
  kIndented,   ///< blanks, then text
  kDashTag,    ///< a tag, blanks up to a dash, then a blank or the end ("TI  - text")
  kSpacedTag,  ///< a tag, blanks, then text ("TI text")
  kBareTag,    ///< a tag and nothing else but blanks ("ER")
  kOther,      ///< any other text
  kReferTag,   ///< "%", a printable character, then a blank or the end ("%A Name")
};

/// The start of one line.
struct LineShape {
  LineKind kind = LineKind::kOther;
  std::uint8_t tag_length = 0;  ///< tags: characters of the tag
  std::uint8_t width = 0;       ///< kDashTag: columns before the dash; other tags: tag_length
  bool data_in_place = true;    ///< kDashTag and kReferTag: no second blank before the data
  bool has_text = false;        ///< tags: something follows the dash or the blank
  std::uint32_t indent = 0;     ///< kIndented: leading blanks
  std::uint32_t data_offset = 0;  ///< tags: where the data begins, before any trimming
};

namespace tag_lexer_detail {

inline bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsTagChar(char c) { return IsCapital(c) || (c >= '0' && c <= '9'); }
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The character of a refer tag: printable, not a blank.
inline bool IsReferChar(char c) { return c > ' ' && c <= '~'; }

}  // namespace tag_lexer_detail

/// True when `text` can be a tag: a capital letter, then capitals or
/// digits, at most kMaxTagLength in all; or "%" and one printable
/// character that is not a blank (refer).
inline bool IsTag(std::string_view text) {
  using namespace tag_lexer_detail;
  if (text.size() == 2 && text[0] == '%') return IsReferChar(text[1]);
  if (text.empty() || text.size() > kMaxTagLength || !IsCapital(text[0])) return false;
  for (const char c : text) {
    if (!IsTagChar(c)) return false;
  }
  return true;
}

/// The shape of a line from its first bytes: `head` holds all of the line
/// or at least its first kMaxTagLength + 3 bytes; `length` is the whole
/// line's; `all_blank_beyond_head` tells, for a line longer than its head,
/// whether the rest holds only blanks and tabs.
[[gnu::always_inline]] inline LineShape ShapeOf(std::string_view head, std::uint64_t length,
                                                bool all_blank_beyond_head = false) {
  using namespace tag_lexer_detail;
  LineShape s;
  const std::string_view h = head;
  if (length == 0) {
    s.kind = LineKind::kBlank;
    return s;
  }
  if (IsBlank(h[0])) {
    std::size_t blanks = 1;
    while (blanks < h.size() && IsBlank(h[blanks])) ++blanks;
    if (blanks == h.size() && (length == h.size() || all_blank_beyond_head)) {
      s.kind = LineKind::kBlank;
      return s;
    }
    if (h[0] != ' ') return s;  // a tab, then text: text, not an indent the survey counts
    std::size_t spaces = 1;
    while (spaces < h.size() && h[spaces] == ' ') ++spaces;
    s.kind = LineKind::kIndented;
    s.indent = static_cast<std::uint32_t>(spaces);
    return s;
  }
  if (h[0] == '%') {
    // "%A Name", "%A": refer.
    if (h.size() < 2 || !IsReferChar(h[1]) || (length > 2 && (h.size() < 3 || h[2] != ' '))) {
      return s;
    }
    s.kind = LineKind::kReferTag;
    s.tag_length = 2;
    s.width = 2;
    s.has_text = length > 3;
    s.data_in_place = length <= 3 || (h.size() > 3 && h[3] != ' ');
    s.data_offset = 3;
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
  if (after == length || (after == h.size() && all_blank_beyond_head)) {
    s.kind = LineKind::kBareTag;
    s.data_offset = static_cast<std::uint32_t>(t + 1);
    return s;
  }
  if (after == h.size()) return s;  // a head cut inside blanks: not a tag line
  if (h[after] == '-' &&
      (after + 1 == length || (after + 1 < h.size() && h[after + 1] == ' '))) {
    if (after > kMaxTagLength) return s;
    s.kind = LineKind::kDashTag;
    s.width = static_cast<std::uint8_t>(after);
    s.data_in_place = after + 2 >= length || (after + 2 < h.size() && h[after + 2] != ' ');
    s.has_text = after + 2 < length;
    s.data_offset = static_cast<std::uint32_t>(after + 2);
    return s;
  }
  if (after > t) {
    s.kind = LineKind::kSpacedTag;
    s.has_text = true;
    s.data_offset = static_cast<std::uint32_t>(t + 1);
  }
  return s;
}

/// The tag of a tag-shaped line.
inline std::string_view TagOf(const LineShape& s, std::string_view head) {
  return head.substr(0, s.tag_length);
}

/// True when the line begins with a UTF-8 byte-order mark (EF BB BF), which
/// is then taken off it: downloads joined with `cat` keep each one's mark
/// at the start of its first line, and it is not part of the line.
inline bool SkipByteOrderMark(std::string_view& line) {
  if (line.size() < 3 || line[0] != '\xEF' || line[1] != '\xBB' || line[2] != '\xBF') return false;
  line.remove_prefix(3);
  return true;
}

/// `text` without blanks and tabs at either end.
inline std::string_view Trimmed(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

}  // namespace citeweld
