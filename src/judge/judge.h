#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "by_tag/tag_reader.h"

namespace citeweld {

/// What the form's rules put into one output row: for each label, the
/// download lines whose text the field holds, in order (0: a line that is
/// no line of the download).
struct FormRow {
  /// A row of more lines than this is not traced line by line (see untraced).
  static constexpr std::size_t kMostLines = std::size_t{1} << 18;
  std::uint64_t first_line = 0;  ///< the line that began it
  std::uint64_t last_line = 0;   ///< the last line it read
  std::vector<std::vector<std::uint64_t>> fields;
  /// Too long to trace (a data column that lets one row take a whole
  /// download): only its span is known, and the records it spans count as
  /// run into it, without holding them all.
  bool untraced = false;
};

/// A row as the judge reads it: a FormRow's lines and span, its fields'
/// lines seen where they are kept.
struct FormRowView {
  std::uint64_t first_line = 0;
  std::uint64_t last_line = 0;
  bool untraced = false;
  std::span<const std::span<const std::uint64_t>> fields;
};

/// The records of the reading by tag of the same download, with their
/// lines tracked (TagReader::TrackLines), in file order.
class TruthSource {
 public:
  virtual ~TruthSource() = default;
  virtual bool Next(TaggedRecord& record) = 0;
  /// The next record where it is kept, when the source keeps its records
  /// (then Next is not called); null at the end or when it does not.
  virtual const TaggedRecord* NextKept() { return nullptr; }
  /// True when the source keeps its records (NextKept gives them).
  virtual bool KeepsRecords() const { return false; }
  /// The tag of a line's tag number.
  virtual const std::string& TagName(int tag) const = 0;
};

/// The faults the judge tells apart in a field.
enum class FieldFault : std::uint8_t {
  kReplaced,  ///< a later repeat replaced earlier values
  kLost,      ///< a value is missing: the field was emptied or the record ended first
  kCut,       ///< continuation lines are missing
  kForeign,   ///< text of other tags, or of no tag, joined it
  kTextCut,   ///< the data column cut the start of a value
};
inline constexpr std::size_t kFieldFaults = 5;

/// The judge's figures for one label.
struct LabelVerdict {
  std::uint64_t whole = 0;    ///< records whose value came out whole
  std::uint64_t lacking = 0;  ///< records without the tag, rightly empty
  std::uint64_t faults[kFieldFaults] = {};        ///< records with each fault
  std::vector<std::uint64_t> rows[kFieldFaults];  ///< the first output rows of each
  /// Of kCut: continuation lines that begin with a blank, and others.
  std::uint64_t cut_indented = 0, cut_unindented = 0;
  /// Of kForeign: the lines, by the tag they belong to ("" for no tag).
  std::map<std::string, std::uint64_t> foreign_tags;
  std::uint64_t foreign_lines = 0;
  /// Lines of other records (those that ran into the row), not faults of
  /// the label itself but of the records.
  std::uint64_t other_record_lines = 0;
};

/// The judge's figures for a conversion.
struct JudgeCounts {
  static constexpr std::size_t kFirstLines = 5;
  std::uint64_t rows = 0;     ///< rows written
  std::uint64_t records = 0;  ///< records found by tag
  std::uint64_t right = 0;    ///< records with a row of their own and every field whole
  std::uint64_t merged = 0;   ///< records whose lines went into another record's row
  std::uint64_t lost = 0;     ///< records of which no row holds anything
  std::vector<std::uint64_t> merged_lines, lost_lines;  ///< their first lines, the first few
  /// Rows of merged records: the last label of the record before was there
  /// (its field ran on into the next record) or not (the record lacked it).
  std::uint64_t merged_after_last_label = 0;
  std::uint64_t stray_rows = 0;  ///< rows that begin outside every record or inside one's row
  std::vector<LabelVerdict> labels;
  /// With Judge::CountFields: per field, the records in which a label of it
  /// came out whole.
  std::vector<std::uint64_t> fields_whole;
};

/// Compares, record by record, what the form's rules wrote with what the
/// download holds by tag. A row belongs to the record its first line is in;
/// per label, the lines its field holds are compared with the lines of the
/// tag's values in that record: whole, or lost, replaced, cut, foreign
/// (named by the lines' real tags). Records that no row begins are merged
/// into the row that holds their lines, or lost. Streams: it holds the
/// records that the current row can reach.
class Judge {
 public:
  /// `tags`: the tag of each label; `data_column`: the form's data column.
  /// The truth numbers the labels' tags 0 to N - 1, or as `tag_numbers`
  /// says, label by label.
  Judge(std::vector<std::string> tags, int data_column, TruthSource& truth,
        std::vector<int> tag_numbers = {});

  /// Judges only the first `records` records; the one after is read for
  /// the rows that run into it, but counts for nothing.
  void JudgeFirst(std::size_t records) { judged_records_ = records; }

  /// Also counts, per record, the fields of which a label came out whole:
  /// `field_of_label` gives each label's field, 0 to `fields` - 1, or -1.
  void CountFields(std::vector<int> field_of_label, std::size_t fields);

  /// Judges the next row.
  void Row(const FormRowView& row);
  void Row(const FormRow& row);
  /// After the last row: the records left are merged or lost.
  void Finish();

  const JudgeCounts& Counts() const { return counts_; }

 private:
  struct Held {
    TaggedRecord owned;
    const TaggedRecord* record = &owned;  // owned, or kept by the truth
    std::size_t index = 0;                // in the truth, from 0
    bool counted = true;                  // within the records judged
    std::uint64_t end = 0;   // its last line
    bool has_row = false;    // a row began in it
    bool touched = false;    // some row holds text of it
    bool merged_after_last = false;
  };

  void ReadUpTo(std::uint64_t line);
  bool ReadOne();
  void UntracedRow(const FormRowView& row);
  void Retire(Held& held);
  static bool Within(const Held& held, std::uint64_t line) {
    return held.record->first_line <= line && line <= held.end;
  }
  Held* Holding(std::uint64_t line);
  const Held* HolderOf(std::uint64_t line, const Held& own) const;
  const TaggedRecord::Line* Owner(const Held* held, std::uint64_t line);
  void Spare(Held& held);
  bool GatherExpected(const Held& own);
  bool JudgeFields(const FormRowView& row, const Held& held);
  void JudgeField(std::size_t label, std::span<const std::uint64_t> held_lines,
                  const Held& own, bool& whole);
  void NoteMissing(std::size_t label, const std::vector<const TaggedRecord::Line*>& expected,
                   bool other_record);
  void Note(std::size_t label, FieldFault fault);

  std::vector<std::string> tags_;
  std::vector<int> label_of_;  // by the truth's tag number: the label, or -1
  std::size_t data_column_;
  std::size_t judged_records_ = static_cast<std::size_t>(-1);
  std::size_t read_ = 0;  // records read from the truth
  TruthSource& truth_;
  bool truth_done_ = false;
  std::deque<Held> window_;  // records in order that the rows may still reach
  JudgeCounts counts_;
  std::vector<TaggedRecord> spare_;  // records retired, for their memory
  // Per row: per label, the lines of its tag in the row's record; and a
  // field's own lines.
  std::vector<std::vector<const TaggedRecord::Line*>> expected_;
  std::vector<std::uint64_t> actual_;
  std::vector<std::span<const std::uint64_t>> row_fields_;  // a FormRow's, as views
  std::vector<int> field_of_label_;  // CountFields: each label's field, or -1
  std::vector<bool> field_whole_;    // per field, in the row being judged
};

}  // namespace citeweld
