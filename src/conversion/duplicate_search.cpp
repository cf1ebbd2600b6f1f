// The search for duplicates around the reading of the downloads: the
// keys of every record, made from its match fields on the reading's threads
// (by_tag/chunked_reading.cpp), the groups found on the matcher's
// (dedup/work_threads.cpp), the records read again where they stand, the
// rows left out or filled, and the lists of groups and possible pairs, whose
// rows are made on the matcher's work threads too.
#include "conversion/duplicate_search.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cstring>

#include "by_tag/tag_reader.h"
#include "dedup/work_threads.h"
#include "engine/text_reader.h"
#include "fields/field_mapper.h"
#include "files/message_words.h"

namespace citeweld {
namespace {

// The match fields, in the order of MatchFields().
constexpr const char* kMatchFields[] = {"id",     "title", "authors", "year", "source", "volume",
                                        "issue",  "pages", "doi",     "pmid", "type",   "format"};
constexpr std::size_t kMatchFieldCount = std::size(kMatchFields);
constexpr std::size_t kOffsetBytes = sizeof(std::uint64_t);

// The bytes of the match row at the start of `bytes` (its offset and its
// keys), or 0 when `bytes` is too short to tell.
std::size_t RowSize(std::string_view bytes) {
  if (bytes.size() < kOffsetBytes) return 0;
  const std::size_t keys = MatchKeysSize(bytes.substr(kOffsetBytes));
  return keys == 0 ? 0 : kOffsetBytes + keys;
}

// One match row per record: its offset, then its keys for the matcher
// (MatchKeyMaker), made where the record is read, on the reading's threads.
class MatchRowWriter : public RecordWriter {
 public:
  explicit MatchRowWriter(ByteSink& sink) : RecordWriter(sink, Names(), "; ") {}
  explicit MatchRowWriter(std::string& rows) : RecordWriter(rows, Names(), "; ") {}
  void Write(const TaggedRecord& read) override {
    const TaggedRecord* mapped = Mapped(read);
    if (mapped == nullptr) return;
    const TaggedRecord& record = *mapped;
    Gather(record);
    // Each field's first value, the first author's as it is, the others as
    // valid UTF-8; the bytes that once ended fields and rows as blanks.
    std::size_t starts[kMatchFieldCount + 1];
    fields_.clear();
    for (std::size_t f = 0; f < kMatchFieldCount; ++f) {
      const auto& values = Values(f);
      const std::string_view text = values.empty() ? std::string_view() : record.Text(record.values[values.front()]);
      starts[f] = fields_.size();
      fields_.append(f == 2 ? text : Valid(text, f));
      for (std::size_t i = starts[f]; i < fields_.size(); ++i) {
        if (fields_[i] == '\x1f' || fields_[i] == '\x1e') fields_[i] = ' ';
      }
      if (f == 2) authors_ = values.size();
    }
    starts[kMatchFieldCount] = fields_.size();
    const auto field = [&](std::size_t f) {
      return std::string_view(fields_).substr(starts[f], starts[f + 1] - starts[f]);
    };
    MatchRecord match;
    match.id = field(0);
    match.title = field(1);
    match.first_author = field(2);
    match.authors = authors_;
    match.year = field(3);
    match.source = field(4);
    match.volume = field(5);
    match.issue = field(6);
    match.pages = field(7);
    match.doi = field(8);
    match.pmid = field(9);
    match.type = field(10);
    match.format = field(11);
    std::string& row = BeginRow();
    const std::uint64_t offset = record.offset;
    row.append(reinterpret_cast<const char*>(&offset), kOffsetBytes);
    maker_.Append(match, row);
    EndRow();
  }
  std::unique_ptr<RecordWriter> RowsInto(std::string& rows) const override {
    return Configured(std::make_unique<MatchRowWriter>(rows));
  }

 private:
  static std::vector<std::string> Names() { return {std::begin(kMatchFields), std::end(kMatchFields)}; }
  MatchKeyMaker maker_;
  std::string fields_;  // the record's match fields, one after another
  std::size_t authors_ = 0;
};

}  // namespace

std::vector<const NamedField*> MatchFields() {
  std::vector<const NamedField*> fields;
  for (const char* name : kMatchFields) fields.push_back(FindNamedField(name));
  return fields;
}

// Takes match rows as they are written, whole or in pieces, in input
// order, and hands each record's keys to the matcher.
class MatchCollector::Sink : public ByteSink {
 public:
  explicit Sink(std::size_t threads) : matcher(threads) {}
  void Write(const char* data, std::size_t size) override {
    std::string_view bytes(data, size);
    // A row begun in an earlier piece: first what it lacks.
    while (!carry_.empty() && !bytes.empty()) {
      const std::size_t known = RowSize(carry_);
      const std::size_t wanted = (known == 0 ? kOffsetBytes + sizeof(RecordKeys) : known) - carry_.size();
      const std::size_t n = std::min(wanted, bytes.size());
      carry_.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
      if (RowSize(carry_) == carry_.size()) {
        Take(carry_);
        carry_.clear();
      }
    }
    while (!bytes.empty()) {
      const std::size_t row = RowSize(bytes);
      if (row == 0 || row > bytes.size()) {
        carry_.assign(bytes);
        return;
      }
      Take(bytes.substr(0, row));
      bytes.remove_prefix(row);
    }
  }
  DuplicateMatcher matcher;
  std::vector<std::uint64_t> offsets;

 private:
  void Take(std::string_view row) {
    std::uint64_t offset;
    std::memcpy(&offset, row.data(), kOffsetBytes);
    offsets.push_back(offset);
    matcher.Take(row.substr(kOffsetBytes));
  }
  std::string carry_;
};

MatchCollector::MatchCollector(std::size_t threads)
    : sink_(std::make_unique<Sink>(threads)), writer_(std::make_unique<MatchRowWriter>(*sink_)) {
  first_.push_back(0);
}

MatchCollector::~MatchCollector() = default;

void MatchCollector::EndDownload() {
  writer_->Flush();
  first_.push_back(static_cast<std::uint32_t>(sink_->offsets.size()));
}

MatchCollector::Found MatchCollector::Finish() {
  writer_->Flush();
  Found found;
  found.result = sink_->matcher.Finish();
  found.offsets = std::move(sink_->offsets);
  found.first = first_;
  found.members.resize(found.result.groups + 1);
  for (std::uint32_t r = 0; r < found.result.records.size(); ++r) {
    const MatchPlacement& place = found.result.records[r];
    if (place.group > 0 && place.group < found.members.size()) found.members[place.group].push_back(r);
  }
  return found;
}

std::size_t MatchCollector::Found::Download(std::uint32_t record) const {
  return static_cast<std::size_t>(std::upper_bound(first.begin(), first.end(), record) - first.begin()) - 1;
}

RecordFetcher::RecordFetcher(std::vector<DedupDownload> downloads, const MatchCollector::Found& found)
    : downloads_(std::move(downloads)), found_(found) {
  std::vector<const NamedField*> listed;
  for (const char* name : {"id", "title", "year", "doi"}) listed.push_back(FindNamedField(name));
  for (const DedupDownload& d : downloads_) {
    ends_.push_back(d.file->Position() + d.file->BytesLeft());
    listed_.push_back(MakeFieldPlan(d.plan->layout, listed, d.name));
    // Read with the written plan's tags, so that one reading serves both.
    for (const std::string& tag : d.plan->tags) {
      if (std::find(listed_.back().tags.begin(), listed_.back().tags.end(), tag) ==
          listed_.back().tags.end()) {
        listed_.back().tags.push_back(tag);
      }
    }
  }
}

void RecordFetcher::Fetch(std::uint32_t record, Fields which, TaggedRecord& scratch,
                          TaggedRecord& fields) const {
  const std::size_t d = found_.Download(record);
  const DedupDownload& download = downloads_[d];
  const std::uint64_t at = found_.offsets[record];
  FileRange range(*download.file, at, ends_[d]);
  TextReader text(range, std::size_t{4} << 10);
  const FieldPlan& plan = which == Fields::kWritten ? *download.plan->fields : listed_[d];
  TagReader reader(text, download.plan->layout, plan.tags);
  scratch = TaggedRecord();
  reader.Next(scratch);
  FieldMapper mapper(plan, record - found_.first[d] + 1);
  WrittenCounts ignored;
  fields = *mapper.Map(scratch, 0, ignored);
}

DedupMapper::DedupMapper(std::unique_ptr<RecordMapper> fields, const RecordFetcher& fetcher,
                         std::size_t download)
    : fields_(std::move(fields)),
      fetcher_(fetcher),
      download_(download),
      filled_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

std::unique_ptr<RecordMapper> DedupMapper::Clone() const {
  auto copy = std::make_unique<DedupMapper>(fields_->Clone(), fetcher_, download_);
  copy->filled_ = filled_;
  return copy;
}

const TaggedRecord* DedupMapper::Map(const TaggedRecord& record, std::uint64_t row,
                                     WrittenCounts& counts) {
  const MatchCollector::Found& found = fetcher_.Found();
  // The record's number among all: its offset among its download's.
  const auto begin = found.offsets.begin() + found.first[download_];
  const auto end = found.offsets.begin() + found.first[download_ + 1];
  const auto at = std::lower_bound(begin, end, record.offset);
  const std::uint32_t index = static_cast<std::uint32_t>(at - found.offsets.begin());
  const MatchPlacement place = at != end && *at == record.offset ? found.result.records[index]
                                                                  : MatchPlacement();
  // Mapped also when left out, so that the records keep their numbers.
  const TaggedRecord* mapped = fields_->Map(record, row, counts);
  if (place.group > 0 && !place.kept) return nullptr;
  if (place.group == 0 || mapped == nullptr) return mapped;
  // A kept record: each empty field from the first other record that has it.
  out_ = *mapped;
  const std::size_t fields = fetcher_.Downloads()[download_].plan->fields->fields.size();
  std::vector<bool> has(fields, false);
  for (const TaggedRecord::Value& value : out_.values) has[value.field] = true;
  for (const std::uint32_t other : found.members[place.group]) {
    if (other == index) continue;
    if (std::all_of(has.begin(), has.end(), [](bool b) { return b; })) break;
    fetcher_.Fetch(other, RecordFetcher::Fields::kWritten, scratch_, other_);
    std::vector<bool> took(fields, false);
    for (const TaggedRecord::Value& value : other_.values) {
      if (value.field >= fields || has[value.field]) continue;
      out_.values.push_back({value.field, out_.text.size(), value.length});
      out_.text.append(other_.Text(value));
      took[value.field] = true;
    }
    for (std::size_t f = 0; f < fields; ++f) {
      if (!took[f]) continue;
      has[f] = true;
      filled_->fetch_add(1, std::memory_order_relaxed);
    }
  }
  return &out_;
}

namespace {

std::string CsvField(std::string_view text) {
  std::string field = "\"";
  for (const char c : text) {
    field += c;
    if (c == '"') field += '"';
  }
  return field + "\"";
}

// One row of a list: the record's group, its place, where it came from,
// what identifies it, and the rule.
std::string ListRow(const RecordFetcher& fetcher, std::uint32_t group, const char* kept,
                    std::uint32_t record, std::string_view rule) {
  const MatchCollector::Found& found = fetcher.Found();
  const std::size_t d = found.Download(record);
  TaggedRecord scratch, fields;
  fetcher.Fetch(record, RecordFetcher::Fields::kListed, scratch, fields);
  std::string values[4];  // id, title, year, doi, as the listed plan has them
  for (const TaggedRecord::Value& value : fields.values) {
    if (value.field >= 4) continue;
    std::string& cell = values[value.field];
    if (!cell.empty()) cell += "; ";
    cell += fields.Text(value);
  }
  std::string row = std::to_string(group);
  row.append(",").append(kept).append(",").append(CsvField(fetcher.Downloads()[d].name));
  row.append(",").append(std::to_string(record - found.first[d] + 1));
  for (const std::string& value : values) row.append(",").append(CsvField(value));
  return row.append(",").append(CsvField(rule)).append("\r\n");
}

constexpr const char* kListHeader = "group,kept,download,record,id,title,year,doi,rule\r\n";

// The rows of a list, written a MiB at a time.
class ListRows {
 public:
  explicit ListRows(ByteSink& sink) : sink_(sink) { rows_ = kListHeader; }
  ~ListRows() = default;
  void Add(const std::string& row) {
    rows_ += row;
    if (rows_.size() >= (std::size_t{1} << 20)) Flush();
  }
  void Flush() {
    sink_.Write(rows_.data(), rows_.size());
    rows_.clear();
  }

 private:
  ByteSink& sink_;
  std::string rows_;
};

// Rows of a list that one task makes.
constexpr std::size_t kRowsPerTask = 256;

// Writes a list: its header, then rows 0 to count - 1 (`row_of`, called on
// any thread), made in blocks side by side on the matcher's work threads and
// written in order.
void WriteList(std::size_t count, const std::function<std::string(std::size_t)>& row_of, ByteSink& sink,
               std::size_t threads) {
  ListRows rows(sink);
  WorkThreads work(count > kRowsPerTask ? threads : 1);
  const std::size_t at_once = work.Size() * 4;
  std::vector<std::string> made(at_once);
  for (std::size_t first = 0; first < count; first += at_once * kRowsPerTask) {
    const std::size_t blocks = std::min(at_once, (count - first + kRowsPerTask - 1) / kRowsPerTask);
    work.Run(blocks, [&](std::size_t b) {
      made[b].clear();
      const std::size_t end = std::min(count, first + (b + 1) * kRowsPerTask);
      for (std::size_t i = first + b * kRowsPerTask; i < end; ++i) made[b] += row_of(i);
    });
    for (std::size_t b = 0; b < blocks; ++b) rows.Add(made[b]);
  }
  rows.Flush();
}

}  // namespace

void WriteDuplicates(const RecordFetcher& fetcher, ByteSink& sink, std::size_t threads) {
  const MatchCollector::Found& found = fetcher.Found();
  std::vector<std::array<std::uint32_t, 2>> listed;  // group, record
  for (std::uint32_t group = 1; group < found.members.size(); ++group) {
    for (const std::uint32_t record : found.members[group]) listed.push_back({group, record});
  }
  WriteList(listed.size(), [&](std::size_t i) {
    const auto [group, record] = listed[i];
    const MatchPlacement& place = found.result.records[record];
    return ListRow(fetcher, group, place.kept ? "yes" : "no", record, RuleWords(place.rule));
  }, sink, threads);
}

void WritePossible(const RecordFetcher& fetcher, ByteSink& sink, std::size_t threads) {
  const std::vector<PossiblePair>& possible = fetcher.Found().result.possible;
  WriteList(2 * possible.size(), [&](std::size_t i) {
    const PossiblePair& pair = possible[i / 2];
    return ListRow(fetcher, static_cast<std::uint32_t>(i / 2 + 1), "", i % 2 == 0 ? pair.first : pair.second,
                   PossibleWords(pair));
  }, sink, threads);
}

}  // namespace citeweld
