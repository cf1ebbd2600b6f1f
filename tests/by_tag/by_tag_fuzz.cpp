// Fuzz target for the reading by tag: arbitrary bytes in, records read and
// written as CSV and as JSON Lines in memory; never a crash, and both
// outputs always read back whole by strict readers, whatever the bytes.
//
// Input layout: 8 parameter bytes, then the download. "The tags" below are
// the distinct tags of the download's tag lines (in the chosen layout), in
// order of first appearance, with a made-up one when there is none.
//   0: layout kind: dash, blank or refer (byte % 3); label length
//      1 + (byte / 3) % 12 (2 for refer)
//   1: data column: from the label length + 2 up to 28 (byte < 224),
//      1 + byte % 28 otherwise
//   2: opening tag: the tags' (byte)th, cyclically
//   3: end tag: none (byte % 4 == 0), "ER" (1), else the tags' (byte / 4)th
//   4: listed tags: 1 + byte % 6 of the tags, every (1 + byte / 64)th
//      from the opening tag's on, those that are valid UTF-8, and Q9Q9
//      when bit 7 of byte 7 is set or none is left
//   5: join: one of kJoins (byte % 8); source chunk size 1 + byte / 8 % 16,
//      the whole input from 128 on
//   6: reader buffer size 1 + byte % 64, the whole download from 192 on
//   7: bit 0: CSV header row; bits 1 to 5: which fields are JSON lists;
//      bit 6: lines longer than 64 bytes fail (error 7); bit 7: see byte 4
//
// The checks: every value is non-empty and of a listed field; the reading
// at the fuzzed chunking gives the same records as the whole input at once
// with every line tracked, whose tracked lines are the record's in order;
// the CSV reads back as RFC 4180 with every field quoted, the header and
// one row per record of exactly the listed fields, each cell the record's
// values joined; the JSON Lines read back as one object per record with
// exactly the listed tags as keys, each a list or a string as asked, the
// text equal to the values where they are valid UTF-8; outside the refer
// layout, the reading in chunks of 1 + byte 6 % 64 bytes (at least a 32nd
// of the download; into JSON Lines too when its size is odd) gives the same
// bytes and counts: read from 1 + byte 3 % 8 bytes before each chunk (4096,
// a page, when bit 7 of byte 3 is set), on this thread, or on two threads
// when byte 2 is 240 or more (threads cost more than the rest of a run).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "by_tag/chunked_reading.h"
#include "by_tag/text_repair.h"
#include "by_tag/output_check.h"
#include "by_tag/record_writers.h"
#include "by_tag/tag_reader.h"
#include "engine/byte_order_mark.h"
#include "files/byte_stream.h"
#include "files/failure.h"

namespace citeweld {
namespace {

// The writers' buffers: small, as the outputs are (a large one costs a run
// more than its reading).
constexpr std::size_t kWriterBuffer = std::size_t{4} << 10;
constexpr std::string_view kJoins[] = {"; ", "", ",", "\"", "\r\n", "\xFF\xC3", "\\\"\n", " | "};

void Check(bool ok, const char* what, const std::string& detail = "") {
  if (ok) return;
  std::fprintf(stderr, "by-tag fuzz check failed: %s%s%s\n", what, detail.empty() ? "" : ": ",
               detail.c_str());
  std::abort();
}

// The distinct tags of the tag lines of `text` in `layout`, as the reading
// finds them (the data column does not matter for a tag's name).
std::vector<std::string> TagsMet(std::string_view text, TagLayout layout) {
  std::vector<std::string> tags;
  layout.data_column = 28;  // any dash up to the widest column
  std::size_t start = 0;
  while (start < text.size() && tags.size() < 64) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    TagLine line;
    if (ReadTagLine(text.substr(start, end - start), layout, line)) {
      const std::string tag(line.tag);
      if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
    }
    start = end + 1;
  }
  if (tags.empty()) tags.push_back(layout.kind == TagLayout::Kind::kRefer ? "%0" : "PMID");
  return tags;
}

// The lines a tracking reader lists: the record's own, in order, each with
// a tag the reader can name or none.
void CheckLines(const TaggedRecord& record, const TagReader& reader) {
  Check(!record.lines.empty() && record.lines.front().number == record.first_line,
        "the opening line is not the first tracked");
  for (std::size_t i = 0; i < record.lines.size(); ++i) {
    const TaggedRecord::Line& line = record.lines[i];
    Check(i == 0 || record.lines[i - 1].number < line.number, "tracked lines out of order");
    Check(line.number <= reader.Counts().lines, "a tracked line not yet read");
    Check(line.tag < 0 || !reader.TagName(line.tag).empty(), "a tracked line of a tag with no name");
  }
}

struct Reading {
  std::vector<TaggedRecord> records;
  std::optional<int> error;
  std::string csv;
  std::string json;
  TagReadingCounts counts;
  WrittenCounts written;  // the CSV writer's
};

// What both writers wrote, once they are flushed.
void Collect(Reading& reading, CsvWriter& csv, JsonLinesWriter& json, const MemorySink& csv_sink,
             const MemorySink& json_sink) {
  csv.Flush();
  json.Flush();
  reading.csv = csv_sink.Data();
  reading.json = json_sink.Data();
  reading.written = csv.Counts();
}

// Reads the whole download into both writers.
Reading ReadAll(std::string_view download, const TagLayout& layout,
                const std::vector<std::string>& tags, const std::vector<bool>& lists,
                std::string_view join, bool header, std::size_t chunk, std::size_t buffer,
                std::size_t line_limit, bool track) {
  Reading reading;
  MemorySource memory(download, chunk);
  WithoutByteOrderMark source(memory);
  TextReader text(source, buffer, line_limit);
  TagReader reader(text, layout, tags);
  if (track) reader.TrackLines();
  MemorySink csv_sink;
  MemorySink json_sink;
  CsvWriter csv(csv_sink, tags, std::string(join), header, kWriterBuffer);
  JsonLinesWriter json(json_sink, tags, lists, std::string(join), kWriterBuffer);
  try {
    TaggedRecord record;
    while (reader.Next(record)) {
      if (track) CheckLines(record, reader);
      csv.Write(record);
      json.Write(record);
      reading.records.push_back(record);
    }
  } catch (const Failure& failure) {
    reading.error = failure.ErrorNumber;
  }
  reading.counts = reader.Counts();
  Collect(reading, csv, json, csv_sink, json_sink);
  return reading;
}

// Reads the download in chunks side by side into the CSV writer and, with
// `json`, once more into the JSON Lines writer.
Reading ReadAllInChunks(std::string_view download, const TagLayout& layout,
                        const std::vector<std::string>& tags, const std::vector<bool>& lists,
                        std::string_view join, bool header, const ChunkPlan& plan, bool json_too) {
  Reading reading;
  const MemoryRanges ranges(download);
  MemorySink csv_sink;
  MemorySink json_sink;
  CsvWriter csv(csv_sink, tags, std::string(join), header, kWriterBuffer);
  JsonLinesWriter json(json_sink, tags, lists, std::string(join), kWriterBuffer);
  try {
    reading.counts = ReadInChunks(ranges, 0, download.size(), layout, tags, csv, plan);
    if (json_too) ReadInChunks(ranges, 0, download.size(), layout, tags, json, plan);
  } catch (const Failure& failure) {
    reading.error = failure.ErrorNumber;
  }
  Collect(reading, csv, json, csv_sink, json_sink);
  return reading;
}

bool SameCounts(const Reading& a, const Reading& b) {
  const TagReadingCounts& x = a.counts;
  const TagReadingCounts& y = b.counts;
  const WrittenCounts& v = a.written;
  const WrittenCounts& w = b.written;
  return x.lines == y.lines && x.records == y.records && x.lines_outside == y.lines_outside &&
         x.dropped_after_blank == y.dropped_after_blank && x.left_out == y.left_out &&
         x.left_out_further == y.left_out_further && v.records == w.records &&
         v.without_value == w.without_value && v.long_cells == w.long_cells &&
         v.first_long_row == w.first_long_row && v.replaced_bytes == w.replaced_bytes;
}

bool SameRecords(const std::vector<TaggedRecord>& a, const std::vector<TaggedRecord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t r = 0; r < a.size(); ++r) {
    if (a[r].first_line != b[r].first_line || a[r].closed != b[r].closed ||
        a[r].values.size() != b[r].values.size()) {
      return false;
    }
    for (std::size_t v = 0; v < a[r].values.size(); ++v) {
      if (a[r].values[v].field != b[r].values[v].field ||
          a[r].Text(a[r].values[v]) != b[r].Text(b[r].values[v])) {
        return false;
      }
    }
  }
  return true;
}

bool ValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = ValidUtf8Length(text);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

void FuzzOne(const std::uint8_t* data, std::size_t size) {
  std::uint8_t p[8] = {};
  for (std::size_t i = 0; i < 8 && i < size; ++i) p[i] = data[i];
  const std::string_view download =
      size > 8 ? std::string_view(reinterpret_cast<const char*>(data) + 8, size - 8)
               : std::string_view();

  TagLayout layout;
  layout.kind = static_cast<TagLayout::Kind>(p[0] % 3);
  layout.label_length = layout.kind == TagLayout::Kind::kRefer ? 2 : 1 + (p[0] / 3) % 12;
  const int lowest = layout.label_length + 2;
  layout.data_column = p[1] < 224 ? lowest + p[1] % (29 - lowest) : 1 + p[1] % 28;
  const std::vector<std::string> met = TagsMet(download, layout);
  const std::size_t opening = p[2] % met.size();
  layout.opening_tag = met[opening];
  layout.end_tag = p[3] % 4 == 0 ? "" : p[3] % 4 == 1 ? "ER" : met[(p[3] / 4) % met.size()];

  std::vector<std::string> tags;
  const std::size_t wanted = 1 + p[4] % 6;
  const std::size_t step = 1 + p[4] / 64;
  const auto add = [&tags](const std::string& tag) {
    // Listed tags are text: JSON would make every tag of bytes that are not
    // UTF-8 the same key.
    if (ValidUtf8(tag) && std::find(tags.begin(), tags.end(), tag) == tags.end()) {
      tags.push_back(tag);
    }
  };
  for (std::size_t k = 0; k < wanted; ++k) add(met[(opening + k * step) % met.size()]);
  if ((p[7] & 0x80) || tags.empty()) add("Q9Q9");  // most often a tag never met
  std::vector<bool> lists;
  for (std::size_t f = 0; f < tags.size(); ++f) lists.push_back((p[7] >> (1 + f % 5)) & 1);

  const std::string_view join = kJoins[p[5] % 8];
  const std::size_t chunk = p[5] >= 128 ? static_cast<std::size_t>(-1) : 1 + (p[5] / 8) % 16u;
  // A buffer that holds the whole download (no larger: a run that makes
  // large buffers spends its time getting memory).
  const std::size_t all = download.size() + 1;
  const std::size_t buffer = p[6] >= 192 ? all : 1 + p[6] % 64u;
  const bool header = p[7] & 1;
  const std::size_t line_limit = (p[7] & 0x40) ? 64 : kMaxLineLength;

  const Reading small =
      ReadAll(download, layout, tags, lists, join, header, chunk, buffer, line_limit, false);
  // The whole input at once, every line tracked: the same values all the same.
  const Reading whole =
      ReadAll(download, layout, tags, lists, join, header, all, all, line_limit, true);
  Check(!small.error || *small.error == error_number::kOutOfMemory, "a failure other than 7");
  Check(small.error == whole.error, "the failure depends on the chunking");
  Check(SameRecords(small.records, whole.records), "the records depend on the chunking");
  Check(small.csv == whole.csv && small.json == whole.json, "the output depends on the chunking");
  if (layout.kind != TagLayout::Kind::kRefer && line_limit == kMaxLineLength) {
    // Read in chunks side by side (refer records need not begin at an
    // opening line): the same bytes and the same account.
    ChunkPlan plan;
    // At most about 32 chunks: every chunk costs a reader of its own.
    plan.chunk_size = std::max<std::uint64_t>(1 + p[6] % 64u, download.size() / 32);
    plan.page = (p[3] & 0x80) ? 4096 : 1 + p[3] % 8u;
    plan.threads = 2;
    plan.this_thread_only = p[2] < 240;
    // The JSON Lines too for downloads of an odd size (each reading costs).
    const bool json_too = download.size() % 2 == 1;
    const Reading chunked =
        ReadAllInChunks(download, layout, tags, lists, join, header, plan, json_too);
    Check(chunked.error == small.error, "the failure depends on reading in chunks");
    Check(chunked.csv == small.csv && (!json_too || chunked.json == small.json),
          "the output depends on reading in chunks");
    Check(SameCounts(chunked, small), "the counts depend on reading in chunks");
  }

  for (const TaggedRecord& record : small.records) {
    for (const TaggedRecord::Value& value : record.values) {
      Check(value.length > 0, "an empty value");
      Check(value.field < tags.size(), "a value of no listed field");
      Check(value.start + value.length <= record.text.size(), "a value past the record's text");
    }
  }

  // Every record's values per field, as the writers write them (valid
  // UTF-8, a byte that is not read as Windows-1252), and joined.
  std::vector<std::vector<std::vector<std::string>>> values;
  std::string scratch;
  std::uint64_t read_as_1252 = 0, replaced = 0;
  for (const TaggedRecord& record : small.records) {
    std::vector<std::vector<std::string>> fields(tags.size());
    for (const TaggedRecord::Value& value : record.values) {
      fields[value.field].emplace_back(
          ValidText(record.Text(value), TextEncoding::kGuess, scratch, read_as_1252, replaced));
    }
    values.push_back(std::move(fields));
  }
  const std::string valid_join(ValidText(join, TextEncoding::kGuess, scratch, read_as_1252, replaced));
  const auto joined = [&valid_join](const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) text += valid_join;
      text += parts[i];
    }
    return text;
  };

  const CsvRead csv = ReadCsv(small.csv, tags.size(), true);
  Check(csv.Ok(), "the CSV does not read back", csv.error);
  Check(csv.rows.size() == small.records.size() + (header ? 1 : 0), "CSV rows");
  if (header) Check(csv.rows.front() == tags, "the CSV header is not the tags");
  for (std::size_t r = 0; r < small.records.size(); ++r) {
    const std::vector<std::string>& row = csv.rows[r + (header ? 1 : 0)];
    for (std::size_t f = 0; f < tags.size(); ++f) {
      Check(row[f] == joined(values[r][f]), "a CSV cell is not its values joined");
    }
  }

  const JsonLinesRead json = ReadJsonLines(small.json);
  Check(json.Ok(), "the JSON Lines do not read back", json.error);
  Check(json.objects.size() == small.records.size(), "JSON lines");
  for (std::size_t r = 0; r < json.objects.size(); ++r) {
    const auto& members = json.objects[r];
    Check(members.size() == tags.size(), "JSON members");
    for (std::size_t f = 0; f < tags.size(); ++f) {
      Check(members[f].first == tags[f], "a JSON key is not its tag");
      const std::vector<std::string>& expected = values[r][f];
      if (lists[f]) {
        const auto* list = std::get_if<std::vector<std::string>>(&members[f].second);
        Check(list != nullptr && list->size() == expected.size(), "a JSON list");
        for (std::size_t v = 0; v < expected.size(); ++v) {
          Check((*list)[v] == expected[v], "a JSON list item");
        }
      } else {
        const auto* text = std::get_if<std::string>(&members[f].second);
        Check(text != nullptr, "a JSON string");
        const std::string expected_text = joined(expected);
        Check(*text == expected_text, "a JSON string's text");
      }
    }
  }
}

}  // namespace
}  // namespace citeweld

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  citeweld::FuzzOne(data, size);
  return 0;
}
