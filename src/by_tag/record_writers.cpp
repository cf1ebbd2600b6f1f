#include "by_tag/record_writers.h"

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

}  // namespace

RecordWriter::RecordWriter(ByteSink& sink, std::vector<std::string> tags, std::string join)
    : out_(sink), tags_(std::move(tags)), join_(std::move(join)), by_field_(tags_.size()) {
  counts_.without_value.assign(tags_.size(), 0);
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

CsvWriter::CsvWriter(ByteSink& sink, std::vector<std::string> tags, std::string join, bool header)
    : RecordWriter(sink, std::move(tags), std::move(join)) {
  if (!header) return;
  line_.clear();
  for (std::size_t f = 0; f < tags_.size(); ++f) {
    if (f > 0) line_ += ',';
    line_ += '"';
    AppendField(tags_[f]);
    line_ += '"';
  }
  line_ += "\r\n";
  out_.Write(line_);
}

// The text with every double quote doubled.
void CsvWriter::AppendField(std::string_view text) {
  for (const void* quote; (quote = std::memchr(text.data(), '"', text.size())) != nullptr;) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
    line_.append(text.data(), at + 1);
    line_ += '"';
    text.remove_prefix(at + 1);
  }
  line_.append(text);
}

void CsvWriter::Write(const TaggedRecord& record) {
  Gather(record);
  line_.clear();
  for (std::size_t f = 0; f < tags_.size(); ++f) {
    if (f > 0) line_ += ',';
    line_ += '"';
    const std::size_t start = line_.size();
    bool first = true;
    for (const std::uint32_t v : Values(f)) {
      if (!first) AppendField(join_);
      first = false;
      AppendField(record.Text(record.values[v]));
    }
    const std::size_t size = line_.size() - start;
    if (size > kSpreadsheetCellLimit &&
        Characters(std::string_view(line_).substr(start)) > kSpreadsheetCellLimit) {
      if (counts_.long_cells++ == 0) counts_.first_long_row = counts_.records;
    }
    line_ += '"';
  }
  line_ += "\r\n";
  out_.Write(line_);
}

JsonLinesWriter::JsonLinesWriter(ByteSink& sink, std::vector<std::string> tags,
                                 std::vector<bool> lists, std::string join)
    : RecordWriter(sink, std::move(tags), std::move(join)), lists_(std::move(lists)) {
  std::uint64_t ignored = 0;
  for (const std::string& tag : tags_) {
    std::string key;
    AppendJsonString(key, tag, ignored);
    keys_.push_back(key + ": ");
  }
}

void JsonLinesWriter::Write(const TaggedRecord& record) {
  Gather(record);
  line_.clear();
  line_ += '{';
  for (std::size_t f = 0; f < tags_.size(); ++f) {
    if (f > 0) line_ += ", ";
    line_ += keys_[f];
    if (lists_[f]) {
      line_ += '[';
      bool first = true;
      for (const std::uint32_t v : Values(f)) {
        if (!first) line_ += ", ";
        first = false;
        AppendJsonString(line_, record.Text(record.values[v]), counts_.replaced_bytes);
      }
      line_ += ']';
      continue;
    }
    joined_.clear();
    for (const std::uint32_t v : Values(f)) {
      if (!joined_.empty()) joined_ += join_;
      joined_ += record.Text(record.values[v]);
    }
    AppendJsonString(line_, joined_, counts_.replaced_bytes);
  }
  line_ += "}\n";
  out_.Write(line_);
}

}  // namespace citeweld
