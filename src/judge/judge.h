#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "by_tag/tag_reader.h"

namespace citeweld {

/// What the form's rules put into one output row: for each label, the
/// download lines whose text the field holds, in order (0: a line that is
/// no line of the download).
struct FormRow {
  std::uint64_t first_line = 0;  ///< the line that began it
  std::uint64_t last_line = 0;   ///< the last line it read
  std::vector<std::vector<std::uint64_t>> fields;
};

/// The records of the reading by tag of the same download, with their
/// lines tracked (TagReader::TrackLines), in file order.
class TruthSource {
 public:
  virtual ~TruthSource() = default;
  virtual bool Next(TaggedRecord& record) = 0;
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
  /// `tags`: the tag of each label (the truth's tag numbers 0 to N - 1);
  /// `data_column`: the form's data column.
  Judge(std::vector<std::string> tags, int data_column, TruthSource& truth);

  /// Judges the next row.
  void Row(const FormRow& row);
  /// After the last row: the records left are merged or lost.
  void Finish();

  const JudgeCounts& Counts() const { return counts_; }

 private:
  struct Held {
    TaggedRecord record;
    std::uint64_t end = 0;   // its last line
    bool has_row = false;    // a row began in it
    bool touched = false;    // some row holds text of it
    bool merged_after_last = false;
  };

  void ReadUpTo(std::uint64_t line);
  void Retire(Held& held);
  Held* Holding(std::uint64_t line);
  const TaggedRecord::Line* Owner(std::uint64_t line);
  bool JudgeFields(const FormRow& row, const Held& held);
  void JudgeField(std::size_t label, const std::vector<std::uint64_t>& held_lines,
                  const TaggedRecord& record, bool& whole);
  void Note(std::size_t label, FieldFault fault);

  std::vector<std::string> tags_;
  std::size_t data_column_;
  TruthSource& truth_;
  bool truth_done_ = false;
  std::deque<Held> window_;  // records in order that the rows may still reach
  JudgeCounts counts_;
};

}  // namespace citeweld
