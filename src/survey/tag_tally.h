#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/label_key.h"
#include "survey/line_shape.h"

namespace citeweld {

/// The key of a tag at `p` (1 to kMaxTagLength characters, 8 bytes readable).
inline LabelKey TagKey(const char* p, std::size_t length) { return MakeLabelKey(p, length, 8); }

/// Per tag, over the whole download.
struct TagRow {
  std::string tag;
  std::uint64_t lines = 0;
  std::uint64_t citations = 0;           ///< citations that have it
  std::uint64_t continuation_lines = 0;  ///< indented lines right after its lines
  std::uint64_t max_repeats = 0;         ///< most lines of it in one citation
  std::uint64_t lines_with_text = 0;     ///< its lines with something after the tag
};

/// Counts tags, citations and continuation lines for a chosen layout and
/// opening tag, one line at a time, in constant memory (at most kMaxTags
/// tags are told apart; the lines of further tags count as label lines).
class TagTally {
 public:
  static constexpr std::size_t kMaxTags = 256;

  TagTally(TagLayout layout, std::string opening_tag);

  /// A tally of lines that follow `before`'s, starting from the tags it
  /// knows (in its order, with no lines counted yet), so that its own
  /// table fills up only where `before`'s would.
  static TagTally Following(const TagTally& before);

  /// One line; `head` holds at least the tag and 8 readable bytes follow
  /// its start.
  void Add(const LineShape& shape, std::string_view head) {
    if (layout_.IsTagLine(shape)) {
      if (!in_block_) StartBlock();
      AddLabel(shape, head);
      return;
    }
    if (shape.kind == LineKind::kBlank || (refer_ && BlanksAndTabs(shape, head))) {
      in_block_ = false;
      met_blank_ = true;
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
  /// Records from a tag line to a blank line, as the reading by tag finds
  /// them in the refer layout.
  std::uint64_t Blocks() const { return blocks_; }
  std::uint64_t LabelLines() const { return label_lines_; }
  std::uint64_t DataInPlace() const { return data_in_place_; }
  std::uint64_t ContinuationLines() const { return continuation_lines_; }
  std::uint64_t UntabledTagLines() const { return untabled_lines_; }
  /// True when the table filled up and lines of further tags were met.
  bool Overflowed() const { return untabled_lines_ > 0; }
  /// The commonest indent of continuation lines (0 when there are none) and
  /// the lines that have it.
  int ContinuationIndent(std::uint64_t& lines) const;

 private:
  void AddLabel(const LineShape& shape, std::string_view head) {
    seen_other_than_indented_ = true;
    ++label_lines_;
    if (shape.data_in_place) ++data_in_place_;
    const LabelKey key = TagKey(head.data(), shape.tag_length);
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
    if (shape.has_text) ++rows_[i].lines_with_text;
    if (!in_a_citation_) {
      ++before_first_[i];
    } else if (in_citation_[i]++ == 0) {
      touched_.push_back(static_cast<std::uint16_t>(i));
    }
  }
  void StartBlock() {
    in_block_ = true;
    if (!met_blank_ && blocks_ == 0) first_block_open_ = true;
    ++blocks_;
  }
  // A line of blanks and tabs, which the reading by tag takes as blank (its
  // head: a line longer than the head is taken on it).
  static bool BlanksAndTabs(const LineShape& shape, std::string_view head) {
    if (shape.kind != LineKind::kOther && shape.kind != LineKind::kIndented) return false;
    return head.find_first_not_of(" \t") == std::string_view::npos;
  }
  int Lookup(const LabelKey& key, std::string_view tag);
  void Touch(std::size_t index, std::uint32_t lines);
  void CloseCitation();

  TagLayout layout_;
  std::string opening_;
  int opening_index_ = -1;
  std::vector<TagRow> rows_;
  LabelKeyMap index_;     // rows_ by tag key
  LabelKey last_key_;     // the tag of the last label line, and its row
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
  // Blocks from a tag line to a blank line: counted, whether the last is
  // open, whether a blank line was met, and whether the first began before
  // any blank line (for Absorb: it continues a block open before).
  bool refer_ = false;
  std::uint64_t blocks_ = 0;
  bool in_block_ = false;
  bool met_blank_ = false;
  bool first_block_open_ = false;
};

}  // namespace citeweld
