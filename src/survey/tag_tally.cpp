#include "survey/tag_tally.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace citeweld {
namespace {

constexpr std::size_t kSlots = 1024;  // a power of two, well above kMaxTags

std::size_t SlotOf(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 54) & (kSlots - 1);
}

}  // namespace

std::uint64_t ShapeCounts::Tagged() const {
  std::uint64_t n = 0;
  for (LineKind kind : {LineKind::kDashTag, LineKind::kSpacedTag, LineKind::kBareTag}) {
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
  if (best_lines < 2 || label_share < 0.2 || fit_share < 0.3) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "at most %.1f%% of the %llu lines with text begin with a tag of one width, "
                  "and a download needs at least 20%%",
                  100.0 * label_share, static_cast<unsigned long long>(text_lines));
    why_not = text;
    return {};
  }
  return best;
}

TagTally::TagTally(Layout layout, std::string opening_tag)
    : layout_(layout), opening_(std::move(opening_tag)), slots_(kSlots, -1), keys_(kSlots, 0) {
  rows_.reserve(kMaxTags);
  in_citation_.assign(kMaxTags, 0);
  before_first_.assign(kMaxTags, 0);
  touched_.reserve(kMaxTags);
}

int TagTally::Lookup(std::uint64_t key, std::string_view tag) {
  for (std::size_t slot = SlotOf(key);; slot = (slot + 1) & (kSlots - 1)) {
    const int index = slots_[slot];
    if (index < 0) {
      if (rows_.size() >= kMaxTags) return -1;
      slots_[slot] = static_cast<std::int16_t>(rows_.size());
      keys_[slot] = key;
      rows_.push_back(TagRow{std::string(tag)});
      if (tag == opening_) opening_index_ = static_cast<int>(rows_.size()) - 1;
      return static_cast<int>(rows_.size()) - 1;
    }
    if (keys_[slot] == key) return index;
  }
}

int TagTally::Find(std::string_view tag) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].tag == tag) return static_cast<int>(i);
  }
  return -1;
}

void TagTally::CloseCitation() {
  for (std::uint16_t index : touched_) {
    TagRow& row = rows_[index];
    ++row.citations;
    row.max_repeats = std::max<std::uint64_t>(row.max_repeats, in_citation_[index]);
    in_citation_[index] = 0;
  }
  touched_.clear();
}

void TagTally::Touch(std::size_t index, std::uint32_t lines) {
  if (lines == 0) return;
  if (in_citation_[index] == 0) touched_.push_back(static_cast<std::uint16_t>(index));
  in_citation_[index] += lines;
}

void TagTally::Absorb(const TagTally& next) {
  std::vector<int> global(next.rows_.size(), -1);
  for (std::size_t i = 0; i < next.rows_.size(); ++i) {
    const TagRow& row = next.rows_[i];
    const int g = Lookup(TagKey(row.tag.c_str(), row.tag.size()), row.tag);
    global[i] = g;
    if (g < 0) {
      untabled_lines_ += row.lines;
      continue;
    }
    TagRow& mine = rows_[static_cast<std::size_t>(g)];
    mine.lines += row.lines;
    mine.continuation_lines += row.continuation_lines;
    mine.citations += row.citations;
    mine.max_repeats = std::max(mine.max_repeats, row.max_repeats);
  }
  label_lines_ += next.label_lines_;
  data_in_place_ += next.data_in_place_;
  continuation_lines_ += next.continuation_lines_;
  untabled_lines_ += next.untabled_lines_;
  for (std::size_t i = 0; i < indents_.size(); ++i) indents_[i] += next.indents_[i];
  // Indented lines at the start of `next` continue this tally's last field.
  if (last_owner_ >= 0) {
    rows_[static_cast<std::size_t>(last_owner_)].continuation_lines += next.leading_continuations_;
  }
  if (!seen_other_than_indented_) leading_continuations_ += next.leading_continuations_;
  // The lines before next's first opening line end the citation open here.
  if (in_a_citation_) {
    for (std::size_t i = 0; i < next.rows_.size(); ++i) {
      if (global[i] >= 0) Touch(static_cast<std::size_t>(global[i]), next.before_first_[i]);
    }
  } else {
    for (std::size_t i = 0; i < next.rows_.size(); ++i) {
      if (global[i] >= 0)
        before_first_[static_cast<std::size_t>(global[i])] += next.before_first_[i];
    }
  }
  if (next.citations_ > 0) {
    if (in_a_citation_) CloseCitation();
    in_a_citation_ = true;
    for (std::uint16_t i : next.touched_) {
      if (global[i] >= 0) Touch(static_cast<std::size_t>(global[i]), next.in_citation_[i]);
    }
    citations_ += next.citations_;
  }
  if (next.seen_other_than_indented_) {
    seen_other_than_indented_ = true;
    last_owner_ = next.last_owner_ >= 0 ? global[static_cast<std::size_t>(next.last_owner_)] : -1;
  }
  last_key_ = 0;
  last_index_ = -1;
}

void TagTally::Finish() {
  if (in_a_citation_) CloseCitation();
  in_a_citation_ = false;
}

int TagTally::ContinuationIndent(std::uint64_t& lines) const {
  int best = 0;
  lines = 0;
  for (std::size_t i = 1; i < indents_.size(); ++i) {
    if (indents_[i] > lines) {
      lines = indents_[i];
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace citeweld
