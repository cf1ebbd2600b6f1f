#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "tags/tag_layout.h"

namespace citeweld {

/// The families of layouts that CITEWELD knows, in the columns of the
/// field table.
enum class Family : std::uint8_t { kMedline, kRis, kWebOfScience, kRefer };
inline constexpr std::size_t kFamilies = 4;

/// A layout family: how its downloads are known, where their records begin
/// and end, and which tags repeat. The facts are data (formats.cpp); the
/// code that reads downloads names no tag.
struct LayoutFormat {
  Family family;
  std::string_view name;  ///< "medline", "ris", "wos", "refer"
  TagLayout::Kind kind;
  /// The tags that open its records, the first that a download has being
  /// the one (MEDLINE: PMID, or UI in the old layout); none for refer.
  std::span<const std::string_view> openers;
  std::string_view end_tag;  ///< "" when its records have none
  /// Tags whose every continuation line is a value of its own.
  std::span<const std::string_view> one_value_per_line;
  /// Tags that may hold more than one value in a record.
  std::span<const std::string_view> repeating;
  /// Tags that stand once before the first record (a file's name, its version).
  std::span<const std::string_view> file_header;

  bool Repeats(std::string_view tag) const;
  bool OneValuePerLine(std::string_view tag) const;
};

/// Every family, in the order of Family.
std::span<const LayoutFormat> Formats();
const LayoutFormat& FormatOf(Family family);

/// The family of a download whose label lines have `kind` and which has
/// the tags for which `has` is true: the first whose opener it has (and,
/// for refer, the refer kind); null when none fits.
const LayoutFormat* FindFormat(TagLayout::Kind kind, const std::function<bool(std::string_view)>& has);

/// The family whose records `opening_tag` opens in layouts of `kind`; null
/// when none.
const LayoutFormat* FormatOpenedBy(TagLayout::Kind kind, std::string_view opening_tag);

/// The end tag of families that have one: a layout of no known family ends
/// its records there when its records hold it.
inline constexpr std::string_view kCommonEndTag = "ER";

}  // namespace citeweld
