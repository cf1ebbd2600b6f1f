// `citeweld convert`: one or more downloads into one CSV, JSON Lines or
// RIS output, in named fields or by tag.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

#include "by_tag/chunked_reading.h"
#include "by_tag/record_writers.h"
#include "by_tag/tag_reader.h"
#include "conversion/convert_progress.h"
#include "cli/convert_refusals.h"
#include "cli/convert_runs.h"
#include "conversion/convert_account.h"
#include "conversion/download_plan.h"
#include "conversion/download_reading.h"
#include "conversion/duplicate_search.h"
#include "engine/byte_order_mark.h"
#include "fields/field_mapper.h"
#include "fields/ris_writer.h"
#include "files/failure.h"
#include "files/message_words.h"
#include "files/file_names.h"
#include "files/output_target.h"
#include "files/read_ahead.h"

namespace citeweld {
namespace {

using Inputs = std::vector<std::unique_ptr<ConvertInput>>;
using ListOutputs = std::vector<std::unique_ptr<OutputTarget>>;
using Output = OutputFormat;

PlanRequest RequestOf(const ConvertOptions& options) {
  PlanRequest request;
  request.tags = options.Labels;
  request.fields = options.Fields;
  request.label_length = options.LabelLength;
  request.data_column = options.DataColumn;
  request.opener = options.Opener;
  request.json = options.Format == Output::kJsonLines;
  request.ris = options.Format == Output::kRis;
  return request;
}

// Says what came from the survey, also with -q: a script's log shows what
// its conversion used.
void SayWhatWasUsed(const DownloadPlan& plan, const std::string& shown, bool several) {
  if (!plan.surveyed) return;
  std::string family = plan.layout.format ? std::string(plan.layout.format->name) : "";
  if (!family.empty()) family = family + "; ";
  std::fprintf(stderr, "citeweld: %s%susing %s (%s%s from the survey)\n",
               several ? shown.c_str() : "", several ? ": " : "", plan.Using().c_str(),
               family.c_str(), plan.from_survey.c_str());
}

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

// The writer of the output: its header is the fields or the tags.
std::unique_ptr<RecordWriter> MakeWriter(const ConvertOptions& options, ByteSink& sink,
                                         const std::vector<DownloadPlan>& plans,
                                         std::vector<std::string>& columns) {
  std::unique_ptr<RecordWriter> writer;
  std::vector<bool> lists;
  if (options.NamedFields()) {
    for (const FieldPlan::Field& field : plans.front().fields->fields) {
      columns.emplace_back(field.named->name);
      lists.push_back(field.named->list);
    }
  } else {
    columns = *options.Labels;
    lists = Lists(columns, plans);
  }
  switch (options.Format) {
    case Output::kRis: writer = std::make_unique<RisWriter>(sink, columns); break;
    case Output::kJsonLines:
      writer = std::make_unique<JsonLinesWriter>(sink, columns, lists, options.Join);
      break;
    case Output::kCsv:
      writer = std::make_unique<CsvWriter>(sink, columns, options.Join, options.Header);
      break;
  }
  writer->SetEncoding(options.Encoding);
  return writer;
}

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
ReadingSettings SettingsOf(const ConvertOptions& options, bool terminal_output,
                           std::optional<std::uint64_t> from = std::nullopt) {
  ReadingSettings settings;
  settings.progress = !options.Quiet && ::isatty(STDERR_FILENO) && !terminal_output;
  settings.from = from;
  return settings;
}

// What the reading of download `i` passed over and found; its counts
// taken from the writer and added to `written`.
DownloadAccount AccountOf(const ConvertInput& input, const DownloadPlan& plan,
                          TagReadingCounts counts, RecordWriter& writer,
                          const std::vector<std::string>& columns, WrittenCounts& written) {
  DownloadAccount account;
  account.name = input.Shown();
  account.counts = std::move(counts);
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
bool NoRecordBegins(const ConvertOptions& options, const DownloadAccount& account) {
  if (!options.Opener || account.counts.records > 0 || account.counts.lines_outside == 0) {
    return false;
  }
  std::fprintf(stderr, "citeweld: %s: no record begins with %s; nothing was written\n",
               account.name.c_str(), options.Opener->c_str());
  return true;
}

// Reads every download into the writer, with the account of each; what
// was written, over all of them, into `written`.
std::vector<DownloadAccount> ReadAll(const ConvertOptions& options, Inputs& inputs,
                                     const std::vector<DownloadPlan>& plans, RecordWriter& writer,
                                     const std::vector<std::string>& columns, bool terminal,
                                     WrittenCounts& written) {
  std::vector<DownloadAccount> accounts;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::unique_ptr<RecordMapper> mapper;
    if (plans[i].fields) mapper = std::make_unique<FieldMapper>(*plans[i].fields);
    TagReadingCounts counts = ReadDownload(*inputs[i], plans[i], writer, std::move(mapper),
                                           SettingsOf(options, terminal));
    accounts.push_back(AccountOf(*inputs[i], plans[i], std::move(counts), writer, columns, written));
    if (NoRecordBegins(options, accounts.back())) return {};
  }
  return accounts;
}

// The search for duplicates: a first reading of every download for the
// match fields, then the reading into the writer, the duplicates left out
// and the kept rows filled, then the lists asked for.
std::vector<DownloadAccount> ReadWithoutDuplicates(const ConvertOptions& options, Inputs& inputs,
                                                   const std::vector<DownloadPlan>& plans,
                                                   RecordWriter& writer,
                                                   const std::vector<std::string>& columns,
                                                   bool terminal, WrittenCounts& written,
                                                   DedupAccount& dedup, ListOutputs& lists) {
  std::vector<std::uint64_t> starts;
  std::vector<DedupDownload> downloads;
  MatchCollector collector;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // Read twice, and records again where they stand: standard input or a
    // pipe is copied first.
    if (!options.Quiet) {
      ProgressLine copying(::isatty(STDERR_FILENO), ProgressLine::Reading::kCopy);
      inputs[i]->MakeRereadable(&copying);
    } else {
      inputs[i]->MakeRereadable(nullptr);
    }
    starts.push_back(inputs[i]->Input().Position());
    const DownloadPlan match = plans[i].For(MatchFields(), inputs[i]->Name());
    const TagReadingCounts counts =
        ReadDownload(*inputs[i], match, collector.Writer(), std::make_unique<FieldMapper>(*match.fields),
                     SettingsOf(options, terminal, starts.back()));
    collector.EndDownload();
    dedup.read.push_back(counts.records);
    downloads.push_back({inputs[i]->Name(), &inputs[i]->Input(), &plans[i]});
  }
  const MatchCollector::Found found = collector.Finish();
  const RecordFetcher fetcher(downloads, found);
  std::vector<DownloadAccount> accounts;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    auto mapper = std::make_unique<DedupMapper>(std::make_unique<FieldMapper>(*plans[i].fields),
                                                fetcher, i);
    const DedupMapper& counting = *mapper;
    TagReadingCounts counts = ReadDownload(*inputs[i], plans[i], writer, std::move(mapper),
                                           SettingsOf(options, terminal, starts[i]));
    dedup.filled += counting.Filled();
    accounts.push_back(AccountOf(*inputs[i], plans[i], std::move(counts), writer, columns, written));
  }
  dedup.result = found.result;
  if (options.Duplicates) {
    lists.push_back(std::make_unique<OutputTarget>(*options.Duplicates));
    WriteDuplicates(fetcher, lists.back()->Sink());
    dedup.duplicates = ShownName(*options.Duplicates, true);
  }
  if (options.Possible) {
    lists.push_back(std::make_unique<OutputTarget>(*options.Possible));
    WritePossible(fetcher, lists.back()->Sink());
    dedup.possible = ShownName(*options.Possible, true);
  }
  return accounts;
}

}  // namespace

int ConvertByTag(const ConvertOptions& options) {
  Inputs inputs;
  for (const std::string& name : options.Downloads) {
    inputs.push_back(std::make_unique<ConvertInput>(name));
    if (RefuseOutputIsDownload(options.Output, *inputs.back())) return 2;
  }
  OutputTarget::Check(options.Output);
  for (const auto* list : {&options.Duplicates, &options.Possible}) {
    if (*list) OutputTarget::Check(**list);
  }
  const PlanRequest request = RequestOf(options);
  std::vector<DownloadPlan> plans;
  for (auto& input : inputs) {
    std::string why_not;
    std::optional<DownloadPlan> plan = PlanDownload(
        request, input->Name(),
        [&input](const SurveyPlan& asked) {
          SurveyFindings found = SurveyFile(input->SurveyPath(), asked);
          input->SurveyDone();
          return found;
        },
        why_not);
    if (!plan) {
      std::fprintf(stderr, "citeweld: %s: cannot be read by tag: %s; give -w, -c and --opener\n",
                   input->Shown().c_str(), why_not.c_str());
      return 1;
    }
    plans.push_back(std::move(*plan));
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SayWhatWasUsed(plans[i], inputs[i]->Shown(), inputs.size() > 1);
  }
  OutputTarget output(options.Output);
  // Chunks come to this thread as blocks of rows, which it writes straight
  // while the chunks after them are read; rows made one by one here are
  // written behind, on a thread of their own.
  std::optional<WriteBehind> behind;
  bool all_in_chunks = true;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    all_in_chunks = all_in_chunks && ReadsInChunks(*inputs[i], plans[i]);
  }
  ByteSink& sink = all_in_chunks ? output.Sink() : behind.emplace(output.Sink());
  std::vector<std::string> columns;
  const std::unique_ptr<RecordWriter> writer = MakeWriter(options, sink, plans, columns);
  WrittenCounts written;
  written.without_value.assign(columns.size(), 0);
  DedupAccount dedup;
  ListOutputs lists;
  const std::vector<DownloadAccount> accounts =
      options.Dedup ? ReadWithoutDuplicates(options, inputs, plans, *writer, columns,
                                            output.IsTerminal(), written, dedup, lists)
                    : ReadAll(options, inputs, plans, *writer, columns, output.IsTerminal(), written);
  if (accounts.empty()) return 1;
  writer->Flush();
  if (behind) behind->Finish();
  output.Commit();
  for (const auto& list : lists) list->Commit();
  if (!options.Quiet) {
    std::string account = ConvertAccount(accounts, written, columns, options.NamedFields(),
                                         options.Output);
    if (options.Dedup) account += DuplicatesAccount(dedup, written.records);
    std::fputs(account.c_str(), stderr);
  }
  return 0;
}

}  // namespace citeweld
