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
#include "cli/convert_progress.h"
#include "cli/convert_refusals.h"
#include "cli/convert_runs.h"
#include "conversion/convert_account.h"
#include "conversion/download_plan.h"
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

// A named regular file is read in chunks side by side; standard input,
// pipes and devices are read once, in order, and so are refer downloads,
// whose records begin after blank lines rather than at an opening line,
// and records numbered in the output, which count from the download's start.
bool ReadsInChunks(ConvertInput& input, const DownloadPlan& plan) {
  bool numbered = false;
  if (plan.fields) {
    for (const FieldPlan::Field& field : plan.fields->fields) {
      numbered = numbered || field.named->name == "record";
    }
  }
  return !IsStandardStream(input.Name()) && input.Opened().IsRegular() &&
         !plan.layout.RecordsByBlankLines() && !numbered;
}

// Reads a regular file in chunks on threads side by side, this thread
// writing their rows in order.
TagReadingCounts ReadChunked(InputFile& file, const DownloadPlan& plan, RecordWriter& writer,
                             ProgressLine& progress) {
  const std::uint64_t begin = file.Position();
  const std::uint64_t end = begin + file.BytesLeft();
  std::atomic<std::uint64_t> records{0};
  progress.StartPass(end - begin, nullptr, &records);
  const FileRanges ranges(file);
  TagReadingCounts counts = ReadInChunks(
      ranges, begin, end, plan.layout, plan.tags, writer, ChunkPlan(),
      [&](std::uint64_t bytes, std::uint64_t written) {
        records.store(written, std::memory_order_relaxed);
        progress.Read(bytes);
      });
  progress.Erase();
  return counts;
}

// Reads one download into the writer: a regular file in chunks, anything
// else read ahead on a thread of its own while this one reads the records
// and writes them.
TagReadingCounts ReadInto(const ConvertOptions& options, ConvertInput& input,
                          const DownloadPlan& plan, RecordWriter& writer, bool terminal_output) {
  ProgressLine progress(!options.Quiet && ::isatty(STDERR_FILENO) && !terminal_output,
                        ProgressLine::Reading::kByTag);
  if (plan.fields) writer.SetMapper(std::make_unique<FieldMapper>(*plan.fields));
  if (ReadsInChunks(input, plan)) return ReadChunked(input.Input(), plan, writer, progress);
  ProgressSource counted(input.Input(), progress);
  ReadAhead ahead(counted);
  input.Input().GiveUpWhenReadable(ahead.AbandonedFd());
  DownloadText text(ahead);
  TagReader reader(text.reader(), plan.layout, plan.tags);
  std::atomic<std::uint64_t> records{0};
  progress.StartPass(input.Input().BytesLeft(), nullptr, &records);
  TaggedRecord record;
  while (reader.Next(record)) {
    writer.Write(record);
    records.fetch_add(1, std::memory_order_relaxed);
  }
  progress.Erase();
  return reader.Counts();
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

// Reads every download into the writer, with the account of each; what
// was written, over all of them, into `written`.
std::vector<DownloadAccount> ReadAll(const ConvertOptions& options, Inputs& inputs,
                                     const std::vector<DownloadPlan>& plans, RecordWriter& writer,
                                     const std::vector<std::string>& columns, bool terminal,
                                     WrittenCounts& written) {
  std::vector<DownloadAccount> accounts;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    DownloadAccount account;
    account.name = inputs[i]->Shown();
    account.counts = ReadInto(options, *inputs[i], plans[i], writer, terminal);
    // Counted from this download's first record.
    const WrittenCounts mine = writer.TakeCounts();
    account.read_as_1252 = mine.read_as_1252;
    if (mine.read_as_1252 > 0) {
      account.first_1252_record = mine.first_1252_row;
      account.first_1252_field = columns[mine.first_1252_field];
    }
    written.Add(mine);
    account.sources = SourcesOf(plans[i]);
    if (options.Opener && account.counts.records == 0 && account.counts.lines_outside > 0) {
      std::fprintf(stderr, "citeweld: %s: no record begins with %s; nothing was written\n",
                   account.name.c_str(), options.Opener->c_str());
      return {};
    }
    accounts.push_back(std::move(account));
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
  const std::vector<DownloadAccount> accounts =
      ReadAll(options, inputs, plans, *writer, columns, output.IsTerminal(), written);
  if (accounts.empty()) return 1;
  writer->Flush();
  if (behind) behind->Finish();
  output.Commit();
  if (!options.Quiet) {
    std::fputs(ConvertAccount(accounts, written, columns, options.NamedFields(),
                              options.Output)
                   .c_str(),
               stderr);
  }
  return 0;
}

}  // namespace citeweld
