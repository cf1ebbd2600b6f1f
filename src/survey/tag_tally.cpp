/*
 * Keeps the running counts of tags, citations and continuation lines, and joins the counts of two
 * stretches of lines. Add in the header feeds one line at a time, and the lines of the citation
 * still open stay in in_citation_ and touched_ until CloseCitation moves them into the rows.
 * Absorb takes tallies in the order of their lines, since it carries an open citation, field and
 * block across the seam. Finish comes last, after every Absorb.
 */
#include "survey/tag_tally.h"

#include <algorithm>

namespace citeweld {
TagTally::TagTally(TagLayout layout, std::string opening_tag)
    : layout_(layout),
      opening_(std::move(opening_tag)),
      index_(kMaxTags),
      refer_(layout.RecordsByBlankLines()) {
  rows_.reserve(kMaxTags);
  in_citation_.assign(kMaxTags, 0);
  before_first_.assign(kMaxTags, 0);
  touched_.reserve(kMaxTags);
}

TagTally TagTally::Following(const TagTally& before) {
  TagTally next(before.layout_, before.opening_);
  for (const TagRow& row : before.rows_) {
    // The key is told the string's own size, because a short tag held here need not have the 8
    // readable bytes TagKey counts on.
    next.Lookup(MakeLabelKey(row.tag.data(), row.tag.size(), row.tag.size()), row.tag);
  }
  return next;
}

int TagTally::Lookup(const LabelKey& key, std::string_view tag) {
  if (const int index = index_.Find(key); index >= 0) return index;
  // A full table still finds the tags it has; only new ones get -1.
  if (rows_.size() >= kMaxTags) return -1;
  const int index = static_cast<int>(rows_.size());
  index_.Set(key, index);
  rows_.push_back(TagRow{std::string(tag)});
  if (tag == opening_) opening_index_ = index;
  return index;
}

int TagTally::Find(std::string_view tag) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].tag == tag) return static_cast<int>(i);
  }
  return -1;
}

// Walks touched_ alone, so it resets just the tags this citation held: three lines of AU add one
// to its citations and raise max_repeats to at least 3.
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
  // With no lines the count would stay 0 and the tag would still be listed, counting a citation
  // that lacks it.
  if (lines == 0) return;
  if (in_citation_[index] == 0) touched_.push_back(static_cast<std::uint16_t>(index));
  in_citation_[index] += lines;
}

void TagTally::Absorb(const TagTally& next) {
  std::vector<int> global(next.rows_.size(), -1);
  for (std::size_t i = 0; i < next.rows_.size(); ++i) {
    const TagRow& row = next.rows_[i];
    const int g = Lookup(MakeLabelKey(row.tag.data(), row.tag.size(), row.tag.size()), row.tag);
    global[i] = g;
    // The row's lines were tabled in `next`, so they are not yet in its untabled_lines_, added
    // below.
    if (g < 0) {
      untabled_lines_ += row.lines;
      continue;
    }
    TagRow& mine = rows_[static_cast<std::size_t>(g)];
    mine.lines += row.lines;
    mine.continuation_lines += row.continuation_lines;
    mine.citations += row.citations;
    mine.max_repeats = std::max(mine.max_repeats, row.max_repeats);
    mine.lines_with_text += row.lines_with_text;
  }
  label_lines_ += next.label_lines_;
  data_in_place_ += next.data_in_place_;
  continuation_lines_ += next.continuation_lines_;
  untabled_lines_ += next.untabled_lines_;
  for (std::size_t i = 0; i < indents_.size(); ++i) indents_[i] += next.indents_[i];
  // Indented lines at the start of `next` continue this tally's last field.
  if (last_owner_ >= 0) {
    // Must run before last_owner_ is replaced further down.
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
    // Comes after before_first_ is added above, as those lines belong to the citation that closes
    // here.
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
  // Next's first block continues one open here.
  const bool nothing_yet = blocks_ == 0 && !met_blank_;
  blocks_ += next.blocks_;
  // Three blocks here, the last open, and two in `next`, the first open at its start, make four.
  if (in_block_ && next.first_block_open_) --blocks_;
  if (nothing_yet) first_block_open_ = next.first_block_open_;
  if (next.met_blank_ || next.blocks_ > 0) in_block_ = next.in_block_;
  met_blank_ = met_blank_ || next.met_blank_;
  last_key_ = LabelKey();
  last_index_ = -1;
}

void TagTally::Finish() {
  // Until this runs, the rows lack the last citation in citations and max_repeats.
  if (in_a_citation_) CloseCitation();
  in_a_citation_ = false;
}

int TagTally::ContinuationIndent(std::uint64_t& lines) const {
  int best = 0;
  lines = 0;
  for (std::size_t i = 1; i < indents_.size(); ++i) {
    // A strict comparison gives ties to the smaller indent: 40 lines each at 6 and 8 give 6.
    if (indents_[i] > lines) {
      lines = indents_[i];
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace citeweld
