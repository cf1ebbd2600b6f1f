/*
 * Writes each record as a block of RIS lines, from TY through the lines of kLines to ER. The
 * constructors look up once where each line's field stands among the output fields, and Write then
 * walks kLines and at_ side by side. Lines turns one field's values into text, and Line puts it
 * into the row that BeginRow opened and EndRow finishes.
 */
#include "fields/ris_writer.h"

#include <algorithm>
#include <array>

namespace citeweld {
namespace {

// The RIS lines, in the order they are written, and the field of each.
constexpr RisLine kLines[] = {
    {"AU", "authors", true, false}, {"PY", "year", false, false},
    {"TI", "title", false, false},  {"T2", "source", false, false},
    {"VL", "volume", false, false}, {"IS", "issue", false, false},
    {"SP", "pages", false, true},   {"DO", "doi", false, false},
    {"AB", "abstract", false, false}, {"KW", "keywords", true, false},
    {"SN", "issn", false, false},   {"PB", "publisher", false, false},
    {"UR", "url", false, false},    {"ID", "id", false, false},
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lower;
}

bool IsRisType(std::string_view type) {
  // Text that already has the shape of a type code, such as "JOUR", passes through unchanged; the
  // rest is matched by name.
  if (type.size() < 3 || type.size() > 6) return false;
  return std::all_of(type.begin(), type.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

}  // namespace

std::string RisType(std::string_view type) {
  if (IsRisType(type)) return std::string(type);
  const std::string t = Lower(type);
  const auto has = [&t](const char* word) { return t.find(word) != std::string::npos; };
  // The names the families give their types, most particular first.
  if (has("proceedings paper") || has("conference paper")) return "CPAPER";
  // The order matters, as the words are found anywhere in the text: "proceedings paper" has to be
  // tried before "proceedings", and "book section" before "book". "Book chapter" thus gives CHAP.
  if (has("proceedings") || has("conference")) return "CONF";
  if (has("chapter") || has("book section")) return "CHAP";
  if (has("book")) return "BOOK";
  if (has("thesis") || has("dissertation")) return "THES";
  if (has("report")) return "RPRT";
  if (has("patent")) return "PAT";
  return "JOUR";
}

RisWriter::RisWriter(ByteSink& sink, std::vector<std::string> fields)
    : RecordWriter(sink, std::move(fields), "; ") {
  // Keeps at_ in step with kLines, one entry each, with -1 for a field that was not asked for.
  for (const RisLine& line : kLines) at_.push_back(Field(line.field));
}

RisWriter::RisWriter(std::string& rows, std::vector<std::string> fields)
    : RecordWriter(rows, std::move(fields), "; ") {
  for (const RisLine& line : kLines) at_.push_back(Field(line.field));
}

std::unique_ptr<RecordWriter> RisWriter::RowsInto(std::string& rows) const {
  return Configured(std::make_unique<RisWriter>(rows, tags_));
}

int RisWriter::Field(const char* name) const {
  const auto it = std::find(tags_.begin(), tags_.end(), name);
  return it == tags_.end() ? -1 : static_cast<int>(it - tags_.begin());
}

void RisWriter::Line(std::string& out, const char* tag, std::string_view text) {
  // A field without text leaves no line at all, so callers need not test for it.
  if (text.empty()) return;
  out.append(tag, 2).append("  - ", 4).append(text).append("\r\n", 2);
}

void RisWriter::Lines(std::string& out, const RisLine& line, const TaggedRecord& record,
                      int field) {
  if (field < 0) return;
  const std::size_t f = static_cast<std::size_t>(field);
  if (line.each) {
    // Repeatable lines, such as authors and keywords, come out once per value instead of joined.
    for (const std::uint32_t v : Values(f)) {
      Line(out, line.tag, Valid(record.Text(record.values[v]), f));
    }
    return;
  }
  // The buffer is a member shared by all lines, so it must be emptied before each use.
  joined_.clear();
  for (const std::uint32_t v : Values(f)) {
    if (!joined_.empty()) joined_ += valid_join_;
    joined_ += Valid(record.Text(record.values[v]), f);
  }
  if (!line.pages) {
    Line(out, line.tag, joined_);
    return;
  }
  // The pages as a start and an end.
  const std::size_t dash = joined_.find('-');
  const std::string_view pages = joined_;
  // Without a hyphen, dash is npos and SP takes the whole text. The cut is at the first hyphen:
  // "201-209, 215" gives SP "201" and EP "209, 215".
  Line(out, "SP", pages.substr(0, dash));
  if (dash != std::string::npos) Line(out, "EP", pages.substr(dash + 1));
}

void RisWriter::Write(const TaggedRecord& read) {
  const TaggedRecord* mapped = Mapped(read);
  // No mapped record means no row, not even an empty block.
  if (mapped == nullptr) return;
  const TaggedRecord& record = *mapped;
  Gather(record);
  std::string& out = BeginRow();
  const int type = Field("type");
  // Stays empty when the type is missing, and RisType then answers "JOUR", so a TY line is written
  // in each block.
  std::string_view type_text;
  if (type >= 0 && !Values(static_cast<std::size_t>(type)).empty()) {
    type_text = record.Text(record.values[Values(static_cast<std::size_t>(type)).front()]);
  }
  Line(out, "TY", RisType(type_text));
  for (std::size_t i = 0; i < std::size(kLines); ++i) Lines(out, kLines[i], record, at_[i]);
  // Appended directly because Line would drop a tag without text. The extra line break leaves a
  // blank line between records.
  out.append("ER  - \r\n\r\n");
  EndRow();
}

}  // namespace citeweld
