#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tags/tag_lexer.h"

namespace citeweld {

struct LayoutFormat;

/// How the tags of a download stand: the one description of a layout that
/// the survey chooses, the readings by tag read in, and the judge reads
/// the form's downloads in.
struct TagLayout {
  enum class Kind : std::uint8_t {
    kNone,   ///< no layout fits
    kDash,   ///< a tag, blanks, a dash, a blank: "TI  - text", "PMID- text"
    kBlank,  ///< a tag that fills its columns, then a blank: "AU Name"
    kRefer,  ///< a percent sign and one character, then a blank: "%A Name"
  };
  Kind kind = Kind::kNone;
  int label_length = 0;  ///< the tag column: the longest tag
  int data_column = 0;   ///< where the data of a tag line begins
  std::string opening_tag;  ///< each of its lines begins a record (refer: none)
  std::string end_tag;      ///< its line closes a record; empty: the layout has none
  const LayoutFormat* format = nullptr;  ///< the family it belongs to; null: none known

  bool Found() const { return kind != Kind::kNone; }

  /// True when a line of this shape is one of the layout's tag lines:
  /// - dash: a tag of at most the label length, its dash no later than two
  ///   columns before the data column (so "GN - text", a column early, is
  ///   one too); a tag without a dash is not;
  /// - blank: a tag of exactly the label length, then blanks or the end;
  /// - refer: "%" and a printable character, then a blank or the end.
  bool IsTagLine(const LineShape& s) const {
    switch (kind) {
      case Kind::kDash:
        return s.kind == LineKind::kDashTag && s.tag_length <= label_length &&
               static_cast<int>(s.width) <= data_column - 3;
      case Kind::kBlank:
        return (s.kind == LineKind::kSpacedTag || s.kind == LineKind::kBareTag) &&
               s.tag_length == label_length;
      case Kind::kRefer:
        return s.kind == LineKind::kReferTag;
      case Kind::kNone:
        break;
    }
    return false;
  }

  /// True when the layout's records have no opening tag: refer records run
  /// from a tag line after a blank line to the next blank line.
  bool RecordsByBlankLines() const { return kind == Kind::kRefer; }

  /// In this layout, every continuation line of `tag` is a value of its
  /// own (one author, one cited reference, one address).
  bool OneValuePerLine(std::string_view tag) const;
  /// True when `tag` may hold more than one value in a record here.
  bool MayRepeat(std::string_view tag) const;
};

/// The layout that a tag column, a data column and an opening tag give,
/// without a survey: refer for a "%" tag, the blank layout when the data
/// begins right after the column and a blank, the dash layout otherwise;
/// the family is the one the opener begins the records of, and its end tag
/// with it (a layout of no known family ends its records at the end tag of
/// the families that have one).
TagLayout LayoutFromColumns(int label_length, int data_column, const std::string& opening_tag);

/// A tag line, split.
struct TagLine {
  std::string_view tag;
  std::string_view data;  ///< after the tag and its dash or blank, not yet trimmed
};

/// The line's tag and data when its shape is a tag line of `layout`.
inline bool SplitTagLine(std::string_view line, const LineShape& shape, const TagLayout& layout,
                         TagLine& out) {
  if (!layout.IsTagLine(shape)) return false;
  out.tag = line.substr(0, shape.tag_length);
  out.data = shape.data_offset < line.size() ? line.substr(shape.data_offset) : std::string_view();
  return true;
}

/// The line's tag and data when it is a tag line of `layout`.
inline bool ReadTagLine(std::string_view line, const TagLayout& layout, TagLine& out) {
  return SplitTagLine(line, ShapeOf(line, line.size()), layout, out);
}

}  // namespace citeweld
