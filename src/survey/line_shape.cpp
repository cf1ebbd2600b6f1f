/*
 * Turns counts of line shapes, kept per kind and tag width, into the tag layout a download most
 * likely uses, or into a reason why none fits. The choice has two steps: the kind and width with
 * the highest exact count win, then that layout's label lines are counted anew and weighed against
 * the lines with text. Tagged and untagged totals feed that weighing, so tag lines of other kinds
 * or widths count against the winner.
 */
#include "survey/line_shape.h"

#include <cstdio>

namespace citeweld {

std::uint64_t ShapeCounts::Tagged() const {
  std::uint64_t n = 0;
  for (LineKind kind :
       {LineKind::kDashTag, LineKind::kSpacedTag, LineKind::kBareTag, LineKind::kReferTag}) {
    for (std::size_t w = 0; w < kWidths; ++w) n += Of(kind, w);
  }
  return n;
}

std::uint64_t ShapeCounts::Other() const {
  std::uint64_t n = 0;
  for (std::size_t w = 0; w < kWidths; ++w) n += Of(LineKind::kOther, w);
  return n;
}

std::uint64_t ShapeCounts::LabelLines(const TagLayout& layout) const {
  const std::size_t width = static_cast<std::size_t>(layout.label_length);
  switch (layout.kind) {
    case TagLayout::Kind::kDash: {
      // The dash may stand early, as in "GN - text".
      std::uint64_t n = 0;
      // Undoes the width + 3 of SurveyedLayout: data column 7 gives 4, so dash tags of widths 1 to
      // 4 count. A data column below 4 counts none.
      const int latest = layout.data_column - 3;
      for (int w = 1; w <= latest && w < static_cast<int>(kWidths); ++w) {
        n += Of(LineKind::kDashTag, static_cast<std::size_t>(w));
      }
      return n;
    }
    case TagLayout::Kind::kBlank:
      return Of(LineKind::kSpacedTag, width) + Of(LineKind::kBareTag, width);
    case TagLayout::Kind::kRefer:
      return Of(LineKind::kReferTag, 2);
    case TagLayout::Kind::kNone:
      break;
  }
  return 0;
}

// A dash tag of width 4 puts the data at column 7, a blank one of width 2 at column 4; for refer
// the width passed in is ignored.
TagLayout SurveyedLayout(TagLayout::Kind kind, int width) {
  TagLayout layout;
  layout.kind = kind;
  layout.label_length = kind == TagLayout::Kind::kRefer ? 2 : width;
  layout.data_column = kind == TagLayout::Kind::kDash    ? width + 3
                       : kind == TagLayout::Kind::kNone ? 0
                                                        : layout.label_length + 2;
  return layout;
}

TagLayout ChooseLayout(const ShapeCounts& counts, std::string& why_not) {
  // The width is the one most tag lines have exactly; the lines the layout
  // then takes as tag lines (a dash that stands early too) are its share.
  TagLayout best;
  std::uint64_t best_exact = 0;
  auto consider = [&](TagLayout::Kind kind, LineKind shape, int width) {
    std::uint64_t n = counts.Of(shape, static_cast<std::size_t>(width));
    if (kind == TagLayout::Kind::kBlank) n += counts.Of(LineKind::kBareTag, static_cast<std::size_t>(width));
    // Strictly greater, so a tie keeps the layout considered first: dash before blank before
    // refer, and the narrower width within a kind.
    if (n > best_exact) {
      best = SurveyedLayout(kind, width);
      best_exact = n;
    }
  };
  for (int w = 2; w <= kMaxTagWidth; ++w) consider(TagLayout::Kind::kDash, LineKind::kDashTag, w);
  for (int t = 2; t <= static_cast<int>(kMaxTagLength); ++t) {
    consider(TagLayout::Kind::kBlank, LineKind::kSpacedTag, t);
  }
  consider(TagLayout::Kind::kRefer, LineKind::kReferTag, 2);
  const std::uint64_t best_lines = counts.LabelLines(best);
  const std::uint64_t text_lines = counts.Indented() + counts.Other() + counts.Tagged();
  // Must come before the shares, which divide by this count.
  if (text_lines == 0) {
    why_not = "the download holds no line with text";
    return {};
  }
  // A layout must account for a fair share of the lines: labels and their
  // continuation lines, against headers, prose and untagged text.
  const double label_share = static_cast<double>(best_lines) / static_cast<double>(text_lines);
  const double fit_share =
      static_cast<double>(best_lines + counts.Indented()) / static_cast<double>(text_lines);
  // Each refusal says which of the three rules failed.
  const auto lines = static_cast<unsigned long long>(text_lines);
  char text[200];
  if (label_share < 0.2) {
    std::snprintf(text, sizeof text,
                  "at most %.1f%% of the %llu %s with text %s with a tag of one width, "
                  "and a download needs at least 20%%",
                  100.0 * label_share, lines, lines == 1 ? "line" : "lines",
                  lines == 1 ? "begins" : "begin");
  } else if (best_lines < 2) {
    why_not = "only 1 line begins with a tag, and a download needs at least 2 such lines";
    return {};
  } else if (fit_share < 0.3) {
    std::snprintf(text, sizeof text,
                  "lines that begin with a tag and indented lines are at most %.1f%% of the %llu "
                  "lines with text, and a download needs at least 30%%",
                  100.0 * fit_share, lines);
  } else {
    // Success leaves `why_not` as the caller passed it.
    return best;
  }
  why_not = text;
  return {};
}

}  // namespace citeweld
