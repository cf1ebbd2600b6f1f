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

std::uint64_t ShapeCounts::LabelLines(const Layout& layout) const {
  const std::size_t width = static_cast<std::size_t>(layout.width);
  if (layout.kind == LineKind::kDashTag) {
    std::uint64_t n = Of(LineKind::kDashTag, width);
    for (std::size_t t = 1; t <= kMaxTagLength && t <= width; ++t) n += Of(LineKind::kBareTag, t);
    return n;
  }
  if (layout.kind == LineKind::kSpacedTag) {
    return Of(LineKind::kSpacedTag, width) + Of(LineKind::kBareTag, width);
  }
  if (layout.kind == LineKind::kReferTag) return Of(LineKind::kReferTag, 2);
  return 0;
}

Layout ChooseLayout(const ShapeCounts& counts, std::string& why_not) {
  Layout best;
  std::uint64_t best_lines = 0;
  auto consider = [&](Layout candidate) {
    const std::uint64_t n = counts.LabelLines(candidate);
    if (n > best_lines) {
      best = candidate;
      best_lines = n;
    }
  };
  for (int w = 2; w <= kMaxTagWidth; ++w) consider({LineKind::kDashTag, w});
  for (int t = 2; t <= static_cast<int>(kMaxTagLength); ++t) consider({LineKind::kSpacedTag, t});
  consider({LineKind::kReferTag, 2});
  const std::uint64_t text_lines = counts.Indented() + counts.Other() + counts.Tagged();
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
    return best;
  }
  why_not = text;
  return {};
}

}  // namespace citeweld
