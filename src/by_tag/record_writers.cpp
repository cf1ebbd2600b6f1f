#include "by_tag/record_writers.h"

#include <algorithm>
#include <cstring>

#include "by_tag/json_text.h"

namespace citeweld {
namespace {

// Characters of UTF-8 text: bytes that do not continue a sequence.
std::size_t Characters(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Appends the text with every double quote doubled.
void AppendCsvText(std::string& out, std::string_view text) {
  for (const void* quote; (quote = std::memchr(text.data(), '"', text.size())) != nullptr;) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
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
  std::size_t room = record.text.size() + record.values.size() * (join + 4) + framing;
  if (quotes && record.text.size() > kLong) {
    room += static_cast<std::size_t>(std::count(record.text.begin(), record.text.end(), '"'));
  }
  row.reserve(row.size() + room);
}

}  // namespace

void WrittenCounts::Add(const WrittenCounts& later) {
  if (long_cells == 0 && later.long_cells > 0) first_long_row = records + later.first_long_row;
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

RecordWriter::RecordWriter(ByteSink& sink, std::vector<std::string> tags, std::string join,
                           std::size_t buffer_size)
    : tags_(std::move(tags)), join_(std::move(join)), sink_(&sink), by_field_(tags_.size()) {
  out_.emplace(sink, buffer_size);
  counts_.without_value.assign(tags_.size(), 0);
}

RecordWriter::RecordWriter(std::string& rows, std::vector<std::string> tags, std::string join)
    : tags_(std::move(tags)), join_(std::move(join)), rows_(&rows), by_field_(tags_.size()) {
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
  counts_.without_value.assign(tags_.size(), 0);
  return taken;
}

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
  return std::make_unique<CsvWriter>(rows, tags_, join_);
}

void CsvWriter::Write(const TaggedRecord& record) {
  Gather(record);
  std::string& line = BeginRow();
  MakeRoom(line, record, tags_.size() * 3 + 2, 2 * join_.size(), true);
  for (std::size_t f = 0; f < tags_.size(); ++f) {
    if (f > 0) line += ',';
    line += '"';
    const std::size_t start = line.size();
    bool first = true;
    for (const std::uint32_t v : Values(f)) {
      if (!first) AppendCsvText(line, join_);
      first = false;
      AppendCsvText(line, record.Text(record.values[v]));
    }
    const std::size_t size = line.size() - start;
    if (size > kSpreadsheetCellLimit &&
        Characters(std::string_view(line).substr(start)) > kSpreadsheetCellLimit) {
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
  return std::make_unique<JsonLinesWriter>(rows, tags_, lists_, join_);
}

void JsonLinesWriter::Write(const TaggedRecord& record) {
  Gather(record);
  std::string& line = BeginRow();
  MakeRoom(line, record, framing_, join_.size(), false);
  line += '{';
  for (std::size_t f = 0; f < tags_.size(); ++f) {
    if (f > 0) line += ", ";
    line += keys_[f];
    if (lists_[f]) {
      line += '[';
      bool first = true;
      for (const std::uint32_t v : Values(f)) {
        if (!first) line += ", ";
        first = false;
        AppendJsonString(line, record.Text(record.values[v]), counts_.replaced_bytes);
      }
      line += ']';
      continue;
    }
    if (Values(f).size() == 1) {  // a string of one value: no copy to join
      AppendJsonString(line, record.Text(record.values[Values(f).front()]), counts_.replaced_bytes);
      continue;
    }
    joined_.clear();
    for (const std::uint32_t v : Values(f)) {
      if (!joined_.empty()) joined_ += join_;
      joined_ += record.Text(record.values[v]);
    }
    AppendJsonString(line, joined_, counts_.replaced_bytes);
  }
  line += "}\n";
  EndRow();
}

}  // namespace citeweld
