/*
 * Keeps the facts about each known tag layout in one constant table and answers lookups on it. A
 * caller finds a row by family, by the tags a download has, or by a single opening tag, and then
 * asks the row which tags repeat. LayoutFromColumns builds a whole TagLayout from two column
 * numbers and an opener, and the layout then points at its row. The rows are static constants, so
 * those pointers stay valid for the whole run.
 */
#include "tags/formats.h"

#include <algorithm>
#include <array>

namespace citeweld {
namespace {

using Tags = std::string_view;

constexpr Tags kMedlineOpeners[] = {"PMID", "UI"};
constexpr Tags kRisOpeners[] = {"TY"};
constexpr Tags kWosOpeners[] = {"PT"};

constexpr Tags kWosOneValuePerLine[] = {"AU", "AF", "BA", "BF", "BE", "CA", "GP", "CR", "C1"};

constexpr Tags kMedlineRepeating[] = {"FAU", "AU", "AUID", "AD", "AID", "LID", "IS", "MH", "OT",
                                      "PT", "PHST", "LA", "RN", "SI", "GR", "CIN", "CON", "EIN",
                                      "IR", "FIR", "CI", "COIS", "GN", "OID", "OTO", "SB", "PL"};
constexpr Tags kRisRepeating[] = {"AU", "A1", "A2", "A3", "A4", "AD", "KW", "N1", "UR", "L1",
                                  "L2", "L3", "L4", "ED", "SN", "DO"};
constexpr Tags kWosRepeating[] = {"AU", "AF", "BA", "BF", "BE", "CA", "GP", "CR", "C1"};
constexpr Tags kReferRepeating[] = {"%A", "%E", "%K", "%+", "%U"};

constexpr Tags kWosFileHeader[] = {"FN", "VR"};

// FormatOf uses the Family value as an index here, so the rows must stand in the order of the
// enum. Row order also ranks families of one kind: a dash download with both PMID and TY is taken
// as medline.
constexpr std::array<LayoutFormat, kFamilies> kFormats = {{
    {Family::kMedline, "medline", TagLayout::Kind::kDash, kMedlineOpeners, "", {},
     kMedlineRepeating, {}},
    {Family::kRis, "ris", TagLayout::Kind::kDash, kRisOpeners, "ER", {}, kRisRepeating, {}},
    {Family::kWebOfScience, "wos", TagLayout::Kind::kBlank, kWosOpeners, "ER",
     kWosOneValuePerLine, kWosRepeating, kWosFileHeader},
    {Family::kRefer, "refer", TagLayout::Kind::kRefer, {}, "", {}, kReferRepeating, {}},
}};

bool Holds(std::span<const std::string_view> tags, std::string_view tag) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace

// A tag listed as one value per line counts as repeating even if the repeating list lacks it.
bool LayoutFormat::Repeats(std::string_view tag) const {
  return Holds(repeating, tag) || Holds(one_value_per_line, tag);
}

bool LayoutFormat::OneValuePerLine(std::string_view tag) const { return Holds(one_value_per_line, tag); }

std::span<const LayoutFormat> Formats() { return kFormats; }

const LayoutFormat& FormatOf(Family family) { return kFormats[static_cast<std::size_t>(family)]; }

const LayoutFormat* FindFormat(TagLayout::Kind kind, const std::function<bool(std::string_view)>& has) {
  for (const LayoutFormat& format : kFormats) {
    if (format.kind != kind) continue;
    // A family without openers matches on its kind alone, so `has` is not called for refer.
    if (format.openers.empty()) return &format;
    for (const std::string_view opener : format.openers) {
      if (has(opener)) return &format;
    }
  }
  return nullptr;
}

const LayoutFormat* FormatOpenedBy(TagLayout::Kind kind, std::string_view opening_tag) {
  return FindFormat(kind, [&](std::string_view tag) { return tag == opening_tag; });
}

bool TagLayout::OneValuePerLine(std::string_view tag) const {
  // A blank layout of no known family reads its lists as Web of Science does.
  if (format == nullptr) {
    return kind == Kind::kBlank && FormatOf(Family::kWebOfScience).OneValuePerLine(tag);
  }
  return format->OneValuePerLine(tag);
}

bool TagLayout::MayRepeat(std::string_view tag) const {
  return format != nullptr && format->Repeats(tag);
}

TagLayout LayoutFromColumns(int label_length, int data_column, const std::string& opening_tag) {
  TagLayout layout;
  layout.label_length = label_length;
  layout.data_column = data_column;
  layout.opening_tag = opening_tag;
  // With a two-character tag column, data at column 4 ("AU Name") gives 2 + 2 and so blank; data
  // at column 7 ("TI  - text") gives dash.
  layout.kind = !opening_tag.empty() && opening_tag.front() == '%' ? TagLayout::Kind::kRefer
                : data_column == label_length + 2                 ? TagLayout::Kind::kBlank
                                                                  : TagLayout::Kind::kDash;
  // Needs the kind set above, since the search skips rows of other kinds.
  layout.format = FormatOpenedBy(layout.kind, opening_tag);
  layout.end_tag = layout.format != nullptr ? std::string(layout.format->end_tag)
                                            : std::string(kCommonEndTag);
  // A tag that both opened and closed records would be ambiguous, so the opener wins and the
  // layout has no end tag.
  if (layout.end_tag == opening_tag) layout.end_tag.clear();
  return layout;
}

}  // namespace citeweld
