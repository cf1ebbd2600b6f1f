#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace citeweld {

/// How the tags of a download stand, for the reading by tag.
struct TagLayout {
  enum class Kind : std::uint8_t {
    kDash,   ///< a tag, blanks, a dash, a blank: "TI  - text", "PMID- text"
    kBlank,  ///< a tag that fills its columns, then a blank: "AU Name"
    kRefer,  ///< a percent sign and one character, then a blank: "%A Name"
  };
  Kind kind = Kind::kDash;
  int label_length = 4;  ///< the tag column: the longest tag
  int data_column = 7;   ///< where the data of a tag line begins
  std::string opening_tag;  ///< each of its lines begins a record
  std::string end_tag;      ///< its line closes a record; empty: the layout has none

  /// In the blank layout, every continuation line of these tags is a value
  /// of its own: one author, one cited reference, one address.
  static bool OneValuePerLine(std::string_view tag);
};

/// True when `text` can be a tag of some layout: a capital letter, then
/// capitals or digits; or "%" and one printable character (refer).
inline bool IsTag(std::string_view text) {
  if (text.size() == 2 && text[0] == '%') return text[1] > ' ' && text[1] <= '~';
  if (text.empty() || text[0] < 'A' || text[0] > 'Z') return false;
  for (const char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

/// A tag line, split.
struct TagLine {
  std::string_view tag;
  std::string_view data;  ///< after the tag and its dash or blank, not yet trimmed
};

/// The line's tag and data when it is a tag line of `layout`:
/// - dash: a capital, then capitals or digits, at most the label length in
///   all; then blanks and a dash, then a blank or the line's end, the dash
///   no later than two columns before the data column (so "GN - text", a
///   column early, is one too);
/// - blank: a capital, then capitals or digits, exactly the label length,
///   then a blank or the line's end;
/// - refer: "%" and a character that is not a blank, then a blank or the end.
inline bool ReadTagLine(std::string_view line, const TagLayout& layout, TagLine& out) {
  const std::size_t size = line.size();
  if (size == 0) return false;
  const std::size_t length = static_cast<std::size_t>(layout.label_length);
  if (layout.kind == TagLayout::Kind::kRefer) {
    if (line[0] != '%' || size < 2 || line[1] == ' ' || (size > 2 && line[2] != ' ')) return false;
    out.tag = line.substr(0, 2);
    out.data = size > 3 ? line.substr(3) : std::string_view();
    return true;
  }
  if (line[0] < 'A' || line[0] > 'Z') return false;
  std::size_t t = 1;
  while (t < size && ((line[t] >= 'A' && line[t] <= 'Z') || (line[t] >= '0' && line[t] <= '9'))) {
    if (++t > length) return false;
  }
  if (layout.kind == TagLayout::Kind::kBlank) {
    if (t != length || (t < size && line[t] != ' ')) return false;
    out.tag = line.substr(0, t);
    out.data = t + 1 < size ? line.substr(t + 1) : std::string_view();
    return true;
  }
  std::size_t dash = t;
  while (dash < size && line[dash] == ' ') ++dash;
  // The dash stands at most at column C - 2 (0-based C - 3).
  const std::size_t latest = layout.data_column >= 3 ? static_cast<std::size_t>(layout.data_column) - 3 : 0;
  if (dash >= size || line[dash] != '-' || dash > latest) return false;
  if (dash + 1 < size && line[dash + 1] != ' ') return false;
  out.tag = line.substr(0, t);
  out.data = dash + 2 < size ? line.substr(dash + 2) : std::string_view();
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
