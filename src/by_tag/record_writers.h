#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "by_tag/tag_reader.h"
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
};

/// Writes the records of the reading by tag, one per row or line.
class RecordWriter {
 public:
  RecordWriter(ByteSink& sink, std::vector<std::string> tags, std::string join);
  virtual ~RecordWriter() = default;
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  virtual void Write(const TaggedRecord& record) = 0;
  /// Hands everything written to the sink.
  void Flush() { out_.Flush(); }
  const WrittenCounts& Counts() const { return counts_; }

 protected:
  /// Sorts the record's values by field into Values(field), and counts.
  void Gather(const TaggedRecord& record);
  const std::vector<std::uint32_t>& Values(std::size_t field) const { return by_field_[field]; }

  LineWriter out_;
  const std::vector<std::string> tags_;
  const std::string join_;
  WrittenCounts counts_;
  std::string line_;  // the line being made

 private:
  std::vector<std::vector<std::uint32_t>> by_field_;
};

/// CSV as RFC 4180 has it: an optional header row of the tags, every field
/// in double quotes with inner double quotes doubled, CR LF after each row.
/// A field holds the values of its tag joined with `join`.
class CsvWriter : public RecordWriter {
 public:
  CsvWriter(ByteSink& sink, std::vector<std::string> tags, std::string join, bool header);
  void Write(const TaggedRecord& record) override;

 private:
  void AppendField(std::string_view text);
};

/// JSON Lines: one object per record, the tags as keys, each a list of
/// strings where `lists` says so and a string (the values joined with
/// `join`) otherwise. Always valid JSON: bytes that are not UTF-8 become
/// U+FFFD.
class JsonLinesWriter : public RecordWriter {
 public:
  JsonLinesWriter(ByteSink& sink, std::vector<std::string> tags, std::vector<bool> lists,
                  std::string join);
  void Write(const TaggedRecord& record) override;

 private:
  const std::vector<bool> lists_;
  std::vector<std::string> keys_;  // each tag as a JSON string
  std::string joined_;
};

}  // namespace citeweld
