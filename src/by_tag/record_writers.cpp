/*
 * Turns tagged records into CSV rows or JSON lines and counts what was written. A Write call maps
 * the record, gathers its values by field, then builds the row in the string from BeginRow,
 * passing each value through Valid before escaping it. EndRow hands that string to the buffered
 * sink, or does nothing when the row went straight into a caller's string. Such a string and its
 * counts can be passed to another writer's WriteRows, which has to be called in the order of the
 * records, since row numbers are shifted by the records already counted.
 */
#include "by_tag/record_writers.h"

#include <algorithm>
#include <cstring>

#include "by_tag/json_text.h"

namespace citeweld {
namespace {

// Characters of a cell's UTF-8 text, its quotes doubled, as a spreadsheet
// holds it: bytes that do not continue a sequence, a doubled quote once.
std::size_t CellCharacters(std::string_view quoted) {
  std::size_t n = 0, quotes = 0;
  for (const char c : quoted) {
    // A UTF-8 continuation byte has 10 as its top two bits. The cell a""b gives n = 4 and quotes =
    // 2, so 3 characters.
    n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    quotes += c == '"';
  }
  return n - quotes / 2;
}

// Appends the text with every double quote doubled.
void AppendCsvText(std::string& out, std::string_view text) {
  for (const void* quote; (quote = std::memchr(text.data(), '"', text.size())) != nullptr;) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
    // Copies up to and including the quote, then adds its twin, so the search resumes after it and
    // no quote is doubled twice.
    out.append(text.data(), at + 1);
    out += '"';
    text.remove_prefix(at + 1);
  }
  out.append(text);
}

// Room for a row of the record's values, so that a long value is copied
// into the row once rather than grown into it. The doubled quotes of CSV
// are counted only in long records, which they might otherwise outgrow.
// `framing`: the bytes of the row around its fields' text.
void MakeRoom(std::string& row, const TaggedRecord& record, std::size_t framing,
              std::size_t join, bool quotes) {
  constexpr std::size_t kLong = std::size_t{1} << 20;
  // Each value may bring a join and up to four bytes of its own, such as the quotes and ", " of a
  // JSON list. This is an estimate: text that escaping lengthens further still fits, as the string
  // grows.
  std::size_t room = record.text.size() + record.values.size() * (join + 4) + framing;
  if (quotes && record.text.size() > kLong) {
    room += static_cast<std::size_t>(std::count(record.text.begin(), record.text.end(), '"'));
  }
  row.reserve(row.size() + room);
}

}  // namespace

void WrittenCounts::Unread(std::size_t field, std::uint64_t row) {
  // Both vectors grow together, and only when a field first fails, so they may be shorter than the
  // list of tags.
  if (unread.size() <= field) {
    unread.resize(field + 1, 0);
    first_unread.resize(field + 1, {});
  }
  // The count before this value is also the next free slot; once kFirstRows are kept, only the
  // count rises.
  if (unread[field] < kFirstRows) first_unread[field][unread[field]] = row;
  ++unread[field];
}

void WrittenCounts::Add(const WrittenCounts& later) {
  // Rows in `later` are numbered from 1, so they move up by the records counted here: after 10
  // records, its row 3 becomes 13.
  if (long_cells == 0 && later.long_cells > 0) first_long_row = records + later.first_long_row;
  if (read_as_1252 == 0 && later.read_as_1252 > 0) {
    first_1252_row = records + later.first_1252_row;
    first_1252_field = later.first_1252_field;
  }
  read_as_1252 += later.read_as_1252;
  for (std::size_t f = 0; f < later.unread.size(); ++f) {
    // Replays the rows kept in `later`, then adds those it only counted. With 2 here and 5 there,
    // Unread runs three times, filling the last free slot, and the remaining 2 make 7.
    for (std::size_t k = 0; k < later.unread[f] && k < kFirstRows; ++k) {
      Unread(f, records + later.first_unread[f][k]);
    }
    if (later.unread[f] > kFirstRows) unread[f] += later.unread[f] - kFirstRows;
  }
  // Comes after the row numbers above, which need the count as it was before `later`.
  records += later.records;
  if (without_value.size() < later.without_value.size()) {
    without_value.resize(later.without_value.size(), 0);
  }
  for (std::size_t f = 0; f < later.without_value.size(); ++f) {
    without_value[f] += later.without_value[f];
  }
  long_cells += later.long_cells;
  replaced_bytes += later.replaced_bytes;
}

// by_field_ is sized from the member tags_, since the parameter has been moved from by then.
RecordWriter::RecordWriter(ByteSink& sink, std::vector<std::string> tags, std::string join,
                           std::size_t buffer_size)
    : tags_(std::move(tags)), join_(std::move(join)), sink_(&sink), by_field_(tags_.size()) {
  MakeValidJoin();
  out_.emplace(sink, buffer_size);
  counts_.without_value.assign(tags_.size(), 0);
}

// Only a pointer to `rows` is kept, so the string has to outlive the writer; out_ stays empty,
// which makes Flush and EndRow do nothing.
RecordWriter::RecordWriter(std::string& rows, std::vector<std::string> tags, std::string join)
    : tags_(std::move(tags)), join_(std::move(join)), rows_(&rows), by_field_(tags_.size()) {
  MakeValidJoin();
  counts_.without_value.assign(tags_.size(), 0);
}

void RecordWriter::WriteRows(std::string_view rows, const WrittenCounts& counts) {
  if (out_) {
    // Rows come in large blocks: straight to the sink, not through the buffer.
    out_->Flush();
    if (!rows.empty()) sink_->Write(rows.data(), rows.size());
  } else {
    rows_->append(rows);
  }
  counts_.Add(counts);
}

WrittenCounts RecordWriter::TakeCounts() {
  WrittenCounts taken = std::move(counts_);
  counts_ = WrittenCounts();
  // Gather indexes this by field without a check, so it needs its full size again. Row numbers
  // restart from 1 as well.
  counts_.without_value.assign(tags_.size(), 0);
  return taken;
}

std::string_view RecordWriter::Valid(std::string_view text, std::size_t field) {
  const std::uint64_t before = counts_.read_as_1252;
  const std::string_view valid =
      ValidText(text, encoding_, valid_, counts_.read_as_1252, counts_.replaced_bytes);
  // Only the call that takes the count from zero sets the first row and field. Gather has already
  // counted the record, so records is its row number from 1.
  if (before == 0 && counts_.read_as_1252 > 0) {
    counts_.first_1252_row = counts_.records;
    counts_.first_1252_field = static_cast<std::uint32_t>(field);
  }
  return valid;
}

void RecordWriter::MakeValidJoin() {
  // The join belongs to no record, so what is repaired in it stays out of the counts.
  std::uint64_t ignored = 0;
  std::string scratch;
  valid_join_ = ValidText(join_, encoding_, scratch, ignored, ignored);
}

std::unique_ptr<RecordWriter> RecordWriter::Configured(std::unique_ptr<RecordWriter> copy) const {
  copy->encoding_ = encoding_;
  if (mapper_) copy->mapper_ = mapper_->Clone();
  return copy;
}

// Keeps indexes into record.values, in reading order. Values of fields 0, 2, 0 give field 0 the
// list {0, 2} and field 2 the list {1}; a field 1 would count as without a value. Every value's
// field has to be below the number of tags.
void RecordWriter::Gather(const TaggedRecord& record) {
  for (auto& values : by_field_) values.clear();
  for (std::size_t i = 0; i < record.values.size(); ++i) {
    by_field_[record.values[i].field].push_back(static_cast<std::uint32_t>(i));
  }
  ++counts_.records;
  for (std::size_t f = 0; f < by_field_.size(); ++f) {
    if (by_field_[f].empty()) ++counts_.without_value[f];
  }
}

CsvWriter::CsvWriter(ByteSink& sink, std::vector<std::string> tags, std::string join, bool header,
                     std::size_t buffer_size)
    : RecordWriter(sink, std::move(tags), std::move(join), buffer_size) {
  if (!header) return;
  // The header goes out like a row but skips Gather, so it is not counted as a record.
  std::string& line = BeginRow();
  for (std::size_t f = 0; f < tags_.size(); ++f) {
    if (f > 0) line += ',';
    line += '"';
    AppendCsvText(line, tags_[f]);
    line += '"';
  }
  line += "\r\n";
  EndRow();
}

CsvWriter::CsvWriter(std::string& rows, std::vector<std::string> tags, std::string join)
    : RecordWriter(rows, std::move(tags), std::move(join)) {}

std::unique_ptr<RecordWriter> CsvWriter::RowsInto(std::string& rows) const {
  return Configured(std::make_unique<CsvWriter>(rows, tags_, join_));
}

void CsvWriter::Write(const TaggedRecord& read) {
  const TaggedRecord* mapped = Mapped(read);
  // A record left out returns before Gather, so it neither counts nor takes a row number.
  if (mapped == nullptr) return;
  const TaggedRecord& record = *mapped;
  Gather(record);
  std::string& line = BeginRow();
  // Three bytes a field cover its quotes and comma, and two the CR LF. The join is taken at twice
  // its size in case it is all quotes.
  MakeRoom(line, record, tags_.size() * 3 + 2, 2 * valid_join_.size(), true);
  for (std::size_t f = 0; f < tags_.size(); ++f) {
    if (f > 0) line += ',';
    line += '"';
    const std::size_t start = line.size();
    bool first = true;
    for (const std::uint32_t v : Values(f)) {
      if (!first) AppendCsvText(line, valid_join_);
      first = false;
      AppendCsvText(line, Valid(record.Text(record.values[v]), f));
    }
    const std::size_t size = line.size() - start;
    // Characters never outnumber bytes, so the slower count runs only for cells whose bytes pass
    // the limit. The closing quote is added afterwards to stay out of it.
    if (size > kSpreadsheetCellLimit &&
        CellCharacters(std::string_view(line).substr(start)) > kSpreadsheetCellLimit) {
      if (counts_.long_cells++ == 0) counts_.first_long_row = counts_.records;
    }
    line += '"';
  }
  line += "\r\n";
  EndRow();
}

JsonLinesWriter::JsonLinesWriter(ByteSink& sink, std::vector<std::string> tags,
                                 std::vector<bool> lists, std::string join, std::size_t buffer_size)
    : RecordWriter(sink, std::move(tags), std::move(join), buffer_size), lists_(std::move(lists)) {
  MakeKeys();
}

JsonLinesWriter::JsonLinesWriter(std::string& rows, std::vector<std::string> tags,
                                 std::vector<bool> lists, std::string join)
    : RecordWriter(rows, std::move(tags), std::move(join)), lists_(std::move(lists)) {
  MakeKeys();
}

// Escapes the keys once for all rows. The tag TI becomes "TI": with a blank, 6 bytes, and adds 12
// to framing_.
void JsonLinesWriter::MakeKeys() {
  std::uint64_t ignored = 0;
  for (const std::string& tag : tags_) {
    std::string key;
    AppendJsonString(key, tag, ignored);
    keys_.push_back(key + ": ");
    framing_ += keys_.back().size() + 6;  // quotes or brackets, and ", "
  }
}

std::unique_ptr<RecordWriter> JsonLinesWriter::RowsInto(std::string& rows) const {
  return Configured(std::make_unique<JsonLinesWriter>(rows, tags_, lists_, join_));
}

void JsonLinesWriter::Write(const TaggedRecord& read) {
  const TaggedRecord* mapped = Mapped(read);
  if (mapped == nullptr) return;
  const TaggedRecord& record = *mapped;
  Gather(record);
  std::string& line = BeginRow();
  MakeRoom(line, record, framing_, valid_join_.size(), false);
  line += '{';
  for (std::size_t f = 0; f < tags_.size(); ++f) {
    if (f > 0) line += ", ";
    line += keys_[f];
    // A field without values is written as [] here and as "" below; lists_ needs an entry for
    // every tag.
    if (lists_[f]) {
      line += '[';
      bool first = true;
      for (const std::uint32_t v : Values(f)) {
        if (!first) line += ", ";
        first = false;
        AppendJsonString(line, Valid(record.Text(record.values[v]), f), counts_.replaced_bytes);
      }
      line += ']';
      continue;
    }
    if (Values(f).size() == 1) {  // a string of one value: no copy to join
      AppendJsonString(line, Valid(record.Text(record.values[Values(f).front()]), f),
                       counts_.replaced_bytes);
      continue;
    }
    // Values are copied together first, because the next call of Valid may overwrite the text the
    // last one returned.
    joined_.clear();
    for (const std::uint32_t v : Values(f)) {
      if (!joined_.empty()) joined_ += valid_join_;
      joined_ += Valid(record.Text(record.values[v]), f);
    }
    AppendJsonString(line, joined_, counts_.replaced_bytes);
  }
  line += "}\n";
  EndRow();
}

}  // namespace citeweld
