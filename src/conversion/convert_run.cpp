// A convert run: the output's writer, and the readings of its downloads
// into it, with or without the search for duplicates.
#include "conversion/convert_run.h"

#include <algorithm>
#include <cstdio>

#include "by_tag/record_writers.h"
#include "conversion/convert_progress.h"
#include "conversion/download_reading.h"
#include "conversion/duplicate_search.h"
#include "fields/field_mapper.h"
#include "fields/ris_writer.h"
#include "files/file_names.h"

namespace citeweld {
namespace {

// JSON Lines by tag: which tags are lists. Without a survey and a family,
// every tag is one.
std::vector<bool> Lists(const std::vector<std::string>& tags,
                        const std::vector<DownloadPlan>& plans) {
  std::vector<bool> lists(tags.size(), false);
  for (std::size_t f = 0; f < tags.size(); ++f) {
    for (const DownloadPlan& p : plans) {
      lists[f] = lists[f] || (!p.surveyed && !p.layout.format) ||
                 std::find(p.repeating.begin(), p.repeating.end(), tags[f]) != p.repeating.end() ||
                 p.layout.MayRepeat(tags[f]);
    }
  }
  return lists;
}

}  // namespace

std::unique_ptr<RecordWriter> MakeWriter(const RunSettings& settings, ByteSink& sink,
                                         const std::vector<DownloadPlan>& plans,
                                         std::vector<std::string>& columns) {
  std::unique_ptr<RecordWriter> writer;
  std::vector<bool> lists;
  if (!settings.tags) {
    for (const FieldPlan::Field& field : plans.front().fields->fields) {
      columns.emplace_back(field.named->name);
      lists.push_back(field.named->list);
    }
  } else {
    columns = *settings.tags;
    lists = Lists(columns, plans);
  }
  switch (settings.format) {
    case OutputFormat::kRis: writer = std::make_unique<RisWriter>(sink, columns); break;
    case OutputFormat::kJsonLines:
      writer = std::make_unique<JsonLinesWriter>(sink, columns, lists, settings.join);
      break;
    case OutputFormat::kCsv:
      writer = std::make_unique<CsvWriter>(sink, columns, settings.join, settings.header);
      break;
  }
  writer->SetEncoding(settings.encoding);
  return writer;
}


namespace {

// The account's words for a download of no known family: which tags
// filled each field.
std::string SourcesOf(const DownloadPlan& plan) {
  if (!plan.fields || plan.layout.format) return "";
  std::string sources, none;
  for (std::size_t f = 0; f < plan.fields->fields.size(); ++f) {
    const FieldPlan::Field& field = plan.fields->fields[f];
    if (field.named->reading == FieldReading::kWhere) continue;
    const std::string from = plan.fields->SourceNames(f);
    if (from.empty()) {
      none += (none.empty() ? "" : ", ") + std::string(field.named->name);
    } else {
      sources += (sources.empty() ? "" : ", ") + std::string(field.named->name) + " from " + from;
    }
  }
  if (!none.empty()) sources += (sources.empty() ? "" : "; ") + std::string("no tag for ") + none;
  return sources;
}

// The reading of each download: its progress line, and for the readings
// of a search for duplicates, its bytes from where the first one began.
ReadingSettings SettingsOf(const RunSettings& run, std::optional<std::uint64_t> from = std::nullopt) {
  ReadingSettings settings;
  settings.progress = run.progress;
  settings.max_line_length = run.max_line_length;
  settings.from = from;
  return settings;
}

// What the reading of download `i` passed over and found; its counts
// taken from the writer and added to `written`.
DownloadAccount AccountOf(const ConvertInput& input, const DownloadPlan& plan,
                          DownloadReading reading, RecordWriter& writer,
                          const std::vector<std::string>& columns, WrittenCounts& written) {
  DownloadAccount account;
  account.name = input.Shown();
  account.counts = std::move(reading.counts);
  account.utf16 = reading.utf16;
  account.utf16_replaced = reading.utf16_replaced;
  // Counted from this download's first record.
  const WrittenCounts mine = writer.TakeCounts();
  account.read_as_1252 = mine.read_as_1252;
  if (mine.read_as_1252 > 0) {
    account.first_1252_record = mine.first_1252_row;
    account.first_1252_field = columns[mine.first_1252_field];
  }
  written.Add(mine);
  account.sources = SourcesOf(plan);
  return account;
}

// True, with the message, when the opener given begins no record.
bool NoRecordBegins(const RunSettings& settings, const DownloadAccount& account) {
  if (!settings.opener || account.counts.records > 0 || account.counts.lines_outside == 0) {
    return false;
  }
  std::fprintf(stderr, "citeweld: %s: no record begins with %s; nothing was written\n",
               account.name.c_str(), settings.opener->c_str());
  return true;
}

// Reads every download into the writer, with the account of each; what
// was written, over all of them, into `written`.
std::vector<DownloadAccount> ReadAll(const RunSettings& settings, ConvertInputs& inputs,
                                     const std::vector<DownloadPlan>& plans, RecordWriter& writer,
                                     const std::vector<std::string>& columns,
                                     WrittenCounts& written) {
  std::vector<DownloadAccount> accounts;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::unique_ptr<RecordMapper> mapper;
    if (plans[i].fields) mapper = std::make_unique<FieldMapper>(*plans[i].fields);
    DownloadReading counts = ReadDownload(*inputs[i], plans[i], writer, std::move(mapper),
                                           SettingsOf(settings));
    accounts.push_back(AccountOf(*inputs[i], plans[i], std::move(counts), writer, columns, written));
    if (NoRecordBegins(settings, accounts.back())) return {};
  }
  return accounts;
}

// The search for duplicates: a first reading of every download for the
// match fields, then the reading into the writer, the duplicates left out
// and the kept rows filled, then the lists asked for.
std::vector<DownloadAccount> ReadWithoutDuplicates(const RunSettings& settings,
                                                   ConvertInputs& inputs,
                                                   const std::vector<DownloadPlan>& plans,
                                                   RecordWriter& writer,
                                                   const std::vector<std::string>& columns,
                                                   WrittenCounts& written, DedupAccount& dedup,
                                                   RunOutcome::Lists& lists) {
  std::vector<std::uint64_t> starts;
  std::vector<DedupDownload> downloads;
  MatchCollector collector;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // Read twice, and records again where they stand: standard input or a
    // pipe is copied first.
    if (settings.copying_progress) {
      ProgressLine copying(true, ProgressLine::Reading::kCopy);
      inputs[i]->MakeRereadable(&copying);
    } else {
      inputs[i]->MakeRereadable(nullptr);
    }
    InputFile& file = inputs[i]->Input();
    starts.push_back(file.Position());
    FileRange head(file, file.Position(), file.Position() + file.BytesLeft());
    if (const Utf16 order = DetectUtf16In(head); order != Utf16::kNone) {
      // Its records are found again by their offsets, which decoding moves.
      std::fprintf(stderr,
                   "citeweld: %s: is %s, which --dedup does not read yet; make it UTF-8 first "
                   "(iconv -f UTF-16 -t UTF-8); nothing was written\n",
                   inputs[i]->Shown().c_str(), Utf16Name(order));
      return {};
    }
    const DownloadPlan match = plans[i].For(MatchFields(), inputs[i]->Name());
    const DownloadReading counts =
        ReadDownload(*inputs[i], match, collector.Writer(), std::make_unique<FieldMapper>(*match.fields),
                     SettingsOf(settings, starts.back()));
    collector.EndDownload();
    dedup.read.push_back(counts.counts.records);
    downloads.push_back({inputs[i]->Name(), &inputs[i]->Input(), &plans[i]});
  }
  const MatchCollector::Found found = collector.Finish();
  const RecordFetcher fetcher(downloads, found);
  std::vector<DownloadAccount> accounts;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    auto mapper = std::make_unique<DedupMapper>(std::make_unique<FieldMapper>(*plans[i].fields),
                                                fetcher, i);
    const DedupMapper& counting = *mapper;
    DownloadReading counts = ReadDownload(*inputs[i], plans[i], writer, std::move(mapper),
                                           SettingsOf(settings, starts[i]));
    dedup.filled += counting.Filled();
    accounts.push_back(AccountOf(*inputs[i], plans[i], std::move(counts), writer, columns, written));
  }
  dedup.result = found.result;
  if (settings.duplicates) {
    lists.push_back(std::make_unique<OutputTarget>(*settings.duplicates));
    WriteDuplicates(fetcher, lists.back()->Sink());
    dedup.duplicates = ShownName(*settings.duplicates, true);
  }
  if (settings.possible) {
    lists.push_back(std::make_unique<OutputTarget>(*settings.possible));
    WritePossible(fetcher, lists.back()->Sink());
    dedup.possible = ShownName(*settings.possible, true);
  }
  return accounts;
}


}  // namespace

RunOutcome ReadDownloads(const RunSettings& settings, ConvertInputs& inputs,
                         const std::vector<DownloadPlan>& plans, RecordWriter& writer,
                         const std::vector<std::string>& columns) {
  RunOutcome outcome;
  outcome.written.without_value.assign(columns.size(), 0);
  outcome.accounts = settings.dedup
                         ? ReadWithoutDuplicates(settings, inputs, plans, writer, columns,
                                                 outcome.written, outcome.dedup, outcome.lists)
                         : ReadAll(settings, inputs, plans, writer, columns, outcome.written);
  return outcome;
}

}  // namespace citeweld
