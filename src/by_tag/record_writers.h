#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "by_tag/tag_reader.h"
#include "by_tag/text_repair.h"
#include "engine/line_writer.h"
#include "files/byte_stream.h"

namespace citeweld {

/// A spreadsheet cell holds at most this many characters.
inline constexpr std::size_t kSpreadsheetCellLimit = 32767;

/// What the writers saw, for the account.
struct WrittenCounts {
  std::uint64_t records = 0;
  std::vector<std::uint64_t> without_value;  ///< per field: records with no value for it
  std::uint64_t long_cells = 0;              ///< cells over kSpreadsheetCellLimit characters
  std::uint64_t first_long_row = 0;          ///< the record of the first of them, from 1
  std::uint64_t replaced_bytes = 0;          ///< bytes not valid UTF-8 replaced by U+FFFD
  std::uint64_t read_as_1252 = 0;            ///< bytes not valid UTF-8 read as Windows-1252
  std::uint64_t first_1252_row = 0;          ///< the record of the first of them, from 1
  std::uint32_t first_1252_field = 0;        ///< and its field
  /// Per field: values that could not be read as a year, pages or a DOI,
  /// and the records of the first of them (0: none).
  std::vector<std::uint64_t> unread;
  static constexpr std::size_t kFirstRows = 3;
  std::vector<std::array<std::uint64_t, kFirstRows>> first_unread;

  /// Counts a value of `field` in record `row` that could not be read.
  void Unread(std::size_t field, std::uint64_t row);
  /// Adds the counts of the records written after these.
  void Add(const WrittenCounts& later);
};

/// Turns each record read into the record written (the named fields of a
/// download's tags), counting what it could not read. Writers make rows
/// side by side, so each has a mapper of its own (Clone).
class RecordMapper {
 public:
  virtual ~RecordMapper() = default;
  /// The record to write for `record`, the `row`th written (from 1), or
  /// null when it is not written.
  virtual const TaggedRecord* Map(const TaggedRecord& record, std::uint64_t row,
                                  WrittenCounts& counts) = 0;
  virtual std::unique_ptr<RecordMapper> Clone() const = 0;
};

/// The buffer through which a writer writes to its sink, unless given another.
inline constexpr std::size_t kRowBuffer = std::size_t{1} << 20;

/// Writes the records of the reading by tag, one per row or line.
class RecordWriter {
 public:
  RecordWriter(ByteSink& sink, std::vector<std::string> tags, std::string join,
               std::size_t buffer_size = kRowBuffer);
  /// A writer that appends its rows to `rows` instead.
  RecordWriter(std::string& rows, std::vector<std::string> tags, std::string join);
  virtual ~RecordWriter() = default;
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  virtual void Write(const TaggedRecord& record) = 0;
  /// A writer of the same kind and settings, without a header, that
  /// appends its rows to `rows`: rows made on another thread, for
  /// WriteRows.
  virtual std::unique_ptr<RecordWriter> RowsInto(std::string& rows) const = 0;
  /// Writes rows that a RowsInto writer made, with its counts, as if they
  /// had been written here.
  void WriteRows(std::string_view rows, const WrittenCounts& counts);
  /// Records are mapped by `mapper` before they are written (for the
  /// records read after this; null: as read).
  void SetMapper(std::unique_ptr<RecordMapper> mapper) { mapper_ = std::move(mapper); }
  /// How the values' bytes are read as text (before the first record).
  void SetEncoding(TextEncoding encoding) {
    encoding_ = encoding;
    MakeValidJoin();
  }
  /// The counts so far, which start again from nothing.
  WrittenCounts TakeCounts();
  /// Hands everything written to the sink.
  void Flush() {
    if (out_) out_->Flush();
  }
  const WrittenCounts& Counts() const { return counts_; }

 protected:
  /// The record to write: mapped, when a mapper is set; null when the
  /// mapper leaves it out.
  const TaggedRecord* Mapped(const TaggedRecord& record) {
    return mapper_ ? mapper_->Map(record, counts_.records + 1, counts_) : &record;
  }
  /// Sorts the record's values by field into Values(field), and counts.
  void Gather(const TaggedRecord& record);
  /// A value's text as valid UTF-8 (valid until the next call), counted.
  std::string_view Valid(std::string_view text, std::size_t field);
  /// Gives `copy`, a writer of RowsInto, this one's mapper and encoding.
  std::unique_ptr<RecordWriter> Configured(std::unique_ptr<RecordWriter> copy) const;
  const std::vector<std::uint32_t>& Values(std::size_t field) const { return by_field_[field]; }
  /// Where the next row is made: the rows, or a line of its own.
  std::string& BeginRow() {
    if (rows_ != nullptr) return *rows_;
    line_.clear();
    return line_;
  }
  /// Writes the row made.
  void EndRow() {
    if (out_) out_->Write(line_);
  }

  const std::vector<std::string> tags_;
  const std::string join_;
  std::string valid_join_;  ///< join_ as valid UTF-8, read as the values are
  WrittenCounts counts_;

 private:
  ByteSink* sink_ = nullptr;
  std::optional<LineWriter> out_;  // with a sink
  std::string* rows_ = nullptr;    // without
  std::string line_;               // the row being made, with a sink
  std::vector<std::vector<std::uint32_t>> by_field_;
  void MakeValidJoin();
  std::unique_ptr<RecordMapper> mapper_;
  TextEncoding encoding_ = TextEncoding::kGuess;
  std::string valid_;  // a value made valid
};

/// CSV as RFC 4180 has it: an optional header row of the tags, every field
/// in double quotes with inner double quotes doubled, CR LF after each row.
/// A field holds the values of its tag joined with `join`.
class CsvWriter : public RecordWriter {
 public:
  CsvWriter(ByteSink& sink, std::vector<std::string> tags, std::string join, bool header,
            std::size_t buffer_size = kRowBuffer);
  CsvWriter(std::string& rows, std::vector<std::string> tags, std::string join);
  void Write(const TaggedRecord& record) override;
  std::unique_ptr<RecordWriter> RowsInto(std::string& rows) const override;
};

/// JSON Lines: one object per record, the tags as keys, each a list of
/// strings where `lists` says so and a string (the values joined with
/// `join`) otherwise. Always valid JSON: bytes that are not UTF-8 become
/// U+FFFD.
class JsonLinesWriter : public RecordWriter {
 public:
  JsonLinesWriter(ByteSink& sink, std::vector<std::string> tags, std::vector<bool> lists,
                  std::string join, std::size_t buffer_size = kRowBuffer);
  JsonLinesWriter(std::string& rows, std::vector<std::string> tags, std::vector<bool> lists,
                  std::string join);
  void Write(const TaggedRecord& record) override;
  std::unique_ptr<RecordWriter> RowsInto(std::string& rows) const override;

 private:
  void MakeKeys();

  const std::vector<bool> lists_;
  std::vector<std::string> keys_;  // each tag as a JSON string
  std::size_t framing_ = 4;        // the bytes of a row around its values' text
  std::string joined_;
};

}  // namespace citeweld
