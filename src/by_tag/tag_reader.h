#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tags/tag_layout.h"
#include "engine/label_key.h"
#include "engine/pass_settings.h"
#include "engine/text_reader.h"

namespace citeweld {

/// One record as the reading by tag gives it: the values of the listed
/// tags, in file order, and when the reader tracks lines, every line of the
/// record with the tag whose value it belongs to.
struct TaggedRecord {
  /// What a line of the record is.
  enum class LineRole : std::uint8_t {
    kTagLine,       ///< begins a value of its tag
    kEmptyTag,      ///< a tag line without text: no value
    kContinuation,  ///< continues a value of its tag
    kBlank,         ///< empty or blanks only: no text
    kDropped,       ///< untagged text after a blank line, in a record no end tag closes
  };
  struct Line {
    std::uint64_t number;      ///< counted from 1
    std::int32_t tag;          ///< TagReader::TagName(tag); -1: none
    LineRole role;
    /// Tag lines: where the value's text begins; continuation lines: their
    /// indent (capped).
    std::uint16_t data_start;
  };
  struct Value {
    std::uint32_t field;  ///< the listed tag's index
    std::size_t start;    ///< in `text`
    std::size_t length;
  };
  std::uint64_t first_line = 0;  ///< its opening line, counted from 1
  /// Where its opening line begins: its offset in the download when the
  /// reading's base is the offset of the text it reads (ReadPart), else in
  /// that text.
  std::uint64_t offset = 0;
  bool closed = false;           ///< an end tag closed it
  std::string text;              ///< the values' text, one after another
  std::vector<Value> values;     ///< non-empty values of listed tags, in file order
  std::vector<Line> lines;       ///< with TagReader::TrackLines(): every line of the record

  std::string_view Text(const Value& value) const { return {text.data() + value.start, value.length}; }
};

/// What the reading by tag passed over, for the account.
struct TagReadingCounts {
  std::uint64_t lines = 0;          ///< lines read
  std::uint64_t records = 0;        ///< records read
  std::uint64_t lines_outside = 0;  ///< lines with text outside every record
  /// Untagged lines after a blank line in records without an end tag (page
  /// headers and the like), which belong to no value.
  std::uint64_t dropped_after_blank = 0;
  /// The tags not listed, in order of first appearance, with their values.
  std::vector<std::pair<std::string, std::uint64_t>> left_out;
  std::uint64_t left_out_further = 0;  ///< values of tags past kMaxLeftOutTags
  /// Lines that began with a byte-order mark, which is not part of them
  /// (downloads joined with `cat`: one at the start of each).
  std::uint64_t byte_order_marks = 0;
  static constexpr std::size_t kMaxLeftOutTags = 1024;
};

/// Reads a download by tag, one record at a time. A record begins at each
/// line of the opening tag and ends at the end tag, at the next opening tag
/// or at the end of the text; in the refer layout it begins at the first
/// tag line after a blank line and ends at the next blank line. Lines
/// outside every record are passed over.
/// A tag line starts a value of its tag (the rest of the line, trimmed); a
/// line with text that is not a tag line continues the value before it,
/// after one blank, trimmed, however it is indented. A blank line ends the
/// value only in a record that no end tag closes: there the untagged lines
/// after it are dropped. In the blank layout, continuation lines of the
/// tags of TagLayout::OneValuePerLine are values of their own. Values of
/// tags not listed are dropped with their continuation lines and counted.
class TagReader {
 public:
  /// `listed`: the tags whose values are kept, in their fields' order (no
  /// tag twice).
  TagReader(TextReader& text, const TagLayout& layout, const std::vector<std::string>& listed);

  /// Reads the next record into `record`; false at the end of the text.
  /// A record past kMaxRecordSize bytes of values, or a line past the text
  /// reader's limit, fails with LimitFailure(), numbered with the line of
  /// this reading.
  bool Next(TaggedRecord& record);

  const TagReadingCounts& Counts() const { return counts_; }
  /// The most bytes of values one record may hold (kMaxRecordSize unless
  /// lowered, as tests do).
  void LimitRecordSize(std::size_t bytes) { max_record_ = bytes; }

  /// Lists every line of each record in TaggedRecord::lines, with the tag
  /// whose value it belongs to; without `text`, keeps no text at all.
  void TrackLines(bool text = true) {
    tracking_ = true;
    keep_text_ = text;
  }
  /// The tag of a line's `tag` (a listed tag's index, or one left out).
  const std::string& TagName(int tag) const;

  /// Reads one part of a download cut at any offsets (not in the refer
  /// layout, whose records need not begin at an opening line): the text
  /// begins at offset `base` of the download; with `from`, the lines before
  /// the first opening line that starts at or after it are passed over
  /// uncounted; the reading ends before the first opening line that starts
  /// at or after `until`. As an opening line always begins a record, parts
  /// cut at offsets A < B < C ... give one after another the records and
  /// counts of the reading in one piece. Before the first Next().
  void ReadPart(std::uint64_t base, std::optional<std::uint64_t> from, std::uint64_t until) {
    base_ = base;
    skip_ = from.has_value();
    from_ = from.value_or(0);
    until_ = until;
  }
  /// True when the reading ended at the part's end rather than the text's.
  bool EndedPart() const { return ended_part_; }

 private:
  // A value being read, and where its text stood at the first blank line.
  struct Open {
    int tag = -1;              // its entry in tags_, -1: past the table
    int field = -1;            // listed field, or -1: dropped
    int left_out = -1;         // a tag not listed: its entry in the counts
    bool one_per_line = false;
    bool broken = false;       // a blank line came after it
    bool tentative = false;    // text came after that blank line
    std::size_t value = 0;     // its entry in the record's values
  };

  bool ReadRecord(TaggedRecord& record);
  bool BlankLineEnds(TaggedRecord& record);
  void SkipToOpening();
  bool Opens(std::string_view head) const;
  void Pend(std::string_view line, const TagLine& tagged, std::uint64_t offset);
  void StartRecord(TaggedRecord& record);
  void FinishRecord(TaggedRecord& record);
  void TagValue(TaggedRecord& record, const TagLine& line, const LabelKey& key,
                std::size_t data_start);
  void Continue(TaggedRecord& record, std::string_view line);
  void AddValue(TaggedRecord& record, int field, std::string_view text, bool tentative);
  int LeftOutEntry(std::string_view tag, const LabelKey& key);
  void GrowTable();
  // Bytes kept of a line passed over before a part's first record, enough
  // to tell an opening line, which is kept whole.
  static constexpr std::size_t kSkippedHead = 256;
  // A pending opening line's text longer than this is let go once read.
  static constexpr std::size_t kLongPending = std::size_t{1} << 20;
  // Tags left out that the table has room for at first.
  static constexpr std::size_t kFirstLeftOutRoom = 48;
  // The key of a tag in a line the reader handed out, with its slack behind.
  // Tags are at most 12 characters, the longest label; a key holds 16.
  static LabelKey KeyInLine(std::string_view tag) {
    return MakeLabelKey(tag.data(), std::min<std::size_t>(tag.size(), 16), tag.size() + kLineSlack);
  }
  static LabelKey KeyOf(const std::string& tag) {
    const std::size_t length = std::min<std::size_t>(tag.size(), 16);
    return MakeLabelKey(tag.data(), length, length);
  }

  TextReader& text_;
  const TagLayout layout_;
  std::size_t max_record_ = kMaxRecordSize;
  // Every tag met, by key: a listed tag's field, or the number of listed
  // tags plus its entry among the tags left out.
  LabelKeyMap tags_;
  std::size_t room_;  // the listed tags and those left out it is made for
  int listed_ = 0;
  LabelKey last_key_;  // the tag of the last tag line, and its entry in tags_
  int last_index_ = -1;
  LabelKey opening_;
  LabelKey end_;
  bool has_end_ = false;
  bool refer_ = false;  // records run from a tag line to a blank line
  bool in_record_ = false;
  bool have_pending_ = false;     // an opening line read that begins the next record
  std::uint64_t pending_line_ = 0;
  std::uint64_t pending_offset_ = 0;
  std::string pending_tag_;
  std::string pending_data_;
  std::size_t pending_data_start_ = 0;
  // A reading in parts: offsets in the download (see ReadPart).
  std::uint64_t base_ = 0;
  bool skip_ = false;
  std::uint64_t from_ = 0;
  std::uint64_t until_ = static_cast<std::uint64_t>(-1);
  bool ended_part_ = false;
  bool past_until_ = false;  // lines from `until_` on are being read
  Open open_;
  // Values entered after a blank line: dropped if no end tag closes the
  // record. Per value: the length its text had before.
  std::vector<std::pair<std::size_t, std::size_t>> tentative_;
  std::size_t untagged_after_blank_ = 0;
  TagReadingCounts counts_;
  std::vector<std::string> listed_names_;
  bool tracking_ = false;
  bool keep_text_ = true;
  std::vector<std::size_t> tentative_lines_;  // entries of record.lines after a blank line
  void Track(TaggedRecord& record, TaggedRecord::LineRole role, std::int32_t tag,
             std::size_t data_start = 0);
};

}  // namespace citeweld
