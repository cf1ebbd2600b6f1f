// `citeweld convert`: the reading by tag of one or more downloads into one
// CSV or JSON Lines output.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

#include "by_tag/chunked_reading.h"
#include "by_tag/record_writers.h"
#include "by_tag/tag_reader.h"
#include "cli/by_tag_account.h"
#include "cli/convert_progress.h"
#include "cli/convert_runs.h"
#include "engine/byte_order_mark.h"
#include "engine/utf16_text.h"
#include "files/failure.h"
#include "files/file_names.h"
#include "files/output_target.h"
#include "files/read_ahead.h"
#include "survey/survey.h"

namespace citeweld {
namespace {

using Inputs = std::vector<std::unique_ptr<ConvertInput>>;

// A download with the layout it is read in.
struct Reading {
  TagLayout layout;
  std::optional<TagReadingPlan> plan;  // from its survey, when one ran
};

bool NeedsSurvey(const ConvertOptions& options) {
  return !options.Labels || !options.LabelLength || !options.DataColumn || !options.Opener;
}

// The layout the options give, without a survey.
TagLayout GivenLayout(const ConvertOptions& options) {
  TagLayout layout;
  layout.label_length = *options.LabelLength;
  layout.data_column = *options.DataColumn;
  layout.opening_tag = *options.Opener;
  layout.kind = layout.opening_tag.front() == '%'                  ? TagLayout::Kind::kRefer
                : layout.data_column == layout.label_length + 2 ? TagLayout::Kind::kBlank
                                                                  : TagLayout::Kind::kDash;
  layout.end_tag = "ER";  // the only end tag there is; a layout without one never meets it
  return layout;
}

// Surveys the download, unless everything is given; nothing with a message
// when the survey finds no way to read it.
std::optional<Reading> Plan(const ConvertOptions& options, ConvertInput& input) {
  Reading reading;
  if (!NeedsSurvey(options)) {
    reading.layout = GivenLayout(options);
    return reading;
  }
  // No label list is tried for the reading by tag. With the tags listed,
  // CSV needs only the layout; JSON Lines also the tags that repeat.
  SurveyPlan plan;
  plan.purpose = options.Labels && !options.JsonLines ? SurveyPlan::Purpose::kLayoutOnly
                                                      : SurveyPlan::Purpose::kReadingByTag;
  SurveyFindings found = SurveyFile(input.SurveyPath(), plan);
  input.SurveyDone();
  if (!found.by_tag) {
    const std::string why = !found.layout.Found() ? "no layout fits: " + found.no_layout
                                                  : "no tag begins its records";
    std::fprintf(stderr, "citeweld: %s: cannot be read by tag: %s; give -w, -c and --opener\n",
                 input.Shown().c_str(), why.c_str());
    return std::nullopt;
  }
  reading.plan = std::move(found.by_tag);
  reading.layout = reading.plan->layout;
  if (options.LabelLength) reading.layout.label_length = *options.LabelLength;
  if (options.DataColumn) reading.layout.data_column = *options.DataColumn;
  if (options.Opener) reading.layout.opening_tag = *options.Opener;
  return reading;
}

// Says what came from the survey, also with -q: a script's log shows what
// its conversion used.
void SayWhatWasUsed(const ConvertOptions& options, const std::vector<std::string>& tags,
                    const Reading& reading, const std::string& shown, bool several) {
  if (!reading.plan) return;
  std::string from;
  const auto note = [&from](bool given, const char* option) {
    if (!given) from += std::string(from.empty() ? "" : ", ") + option;
  };
  note(options.LabelLength.has_value(), "-w");
  note(options.DataColumn.has_value(), "-c");
  note(options.Opener.has_value(), "--opener");
  note(options.Labels.has_value(), "-l");
  const TagLayout& l = reading.layout;
  std::fprintf(stderr, "citeweld: %s%susing -w %d -c %d --opener %s -l %s (%s from the survey)\n",
               several ? shown.c_str() : "", several ? ": " : "", l.label_length, l.data_column,
               l.opening_tag.c_str(), CommaJoined(tags).c_str(), from.c_str());
}

// The default fields that any of the downloads has, in the order of the
// fields, each field's tags in order of first appearance.
std::vector<std::string> DefaultTags(const std::vector<Reading>& readings) {
  std::vector<std::string> names;  // the fields, in the order they are asked for
  for (const Reading& r : readings) {
    for (const DefaultField& field : r.plan->fields) {
      if (std::find(names.begin(), names.end(), field.name) == names.end()) {
        names.push_back(field.name);
      }
    }
  }
  std::vector<std::string> tags;
  for (const std::string& name : FieldOrder(names)) {
    for (const Reading& r : readings) {
      for (const DefaultField& field : r.plan->fields) {
        if (field.name != name) continue;
        for (const std::string& tag : field.tags) {
          if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
        }
      }
    }
  }
  return tags;
}

// JSON Lines: which tags are lists. Without a survey every tag is one.
std::vector<bool> Lists(const std::vector<std::string>& tags, const std::vector<Reading>& readings) {
  std::vector<bool> lists(tags.size(), false);
  for (std::size_t f = 0; f < tags.size(); ++f) {
    for (const Reading& r : readings) {
      lists[f] = lists[f] || !r.plan ||
                 std::find(r.plan->repeating.begin(), r.plan->repeating.end(), tags[f]) !=
                     r.plan->repeating.end() ||
                 (r.layout.kind == TagLayout::Kind::kBlank && TagLayout::OneValuePerLine(tags[f]));
    }
  }
  return lists;
}

// A named regular file is read in chunks side by side; standard input,
// pipes and devices are read once, in order, and so are refer downloads,
// whose records begin after blank lines rather than at an opening line,
// and UTF-16, which is decoded from its start.
bool ReadsInChunks(ConvertInput& input, const TagLayout& layout) {
  return !IsStandardStream(input.Name()) && input.Opened().IsRegular() &&
         layout.kind != TagLayout::Kind::kRefer && input.Utf16Order() == Utf16::kNone;
}

// Reads a regular file in chunks on threads side by side, this thread
// writing their rows in order.
TagReadingCounts ReadChunked(InputFile& file, const TagLayout& layout,
                             const std::vector<std::string>& tags, RecordWriter& writer,
                             ProgressLine& progress, std::size_t max_line_length) {
  const std::uint64_t begin = file.Position();
  const std::uint64_t end = begin + file.BytesLeft();
  std::atomic<std::uint64_t> records{0};
  progress.StartPass(end - begin, nullptr, &records);
  const FileRanges ranges(file);
  ChunkPlan plan;
  plan.max_line_length = max_line_length;
  TagReadingCounts counts = ReadInChunks(
      ranges, begin, end, layout, tags, writer, plan,
      [&](std::uint64_t bytes, std::uint64_t written) {
        records.store(written, std::memory_order_relaxed);
        progress.Read(bytes);
      });
  progress.Erase();
  return counts;
}

// Reads one download into the writer and its account: a regular file in
// chunks, anything else read ahead on a thread of its own while this one
// decodes UTF-16, if it is that, reads the records and writes them.
void ReadInto(const ConvertOptions& options, ConvertInput& input, const TagLayout& layout,
              const std::vector<std::string>& tags, RecordWriter& writer, bool terminal_output,
              DownloadAccount& account) {
  ProgressLine progress(!options.Quiet && ::isatty(STDERR_FILENO) && !terminal_output,
                        ProgressLine::Reading::kByTag);
  if (ReadsInChunks(input, layout)) {
    account.counts =
        ReadChunked(input.Input(), layout, tags, writer, progress, options.MaxLineLength);
    return;
  }
  ProgressSource counted(input.Input(), progress);
  ReadAhead ahead(counted);
  input.Input().GiveUpWhenReadable(ahead.AbandonedFd());
  TextSource decoded(ahead);
  DownloadText text(decoded, kTextBuffer, options.MaxLineLength);
  TagReader reader(text.reader(), layout, tags);
  std::atomic<std::uint64_t> records{0};
  progress.StartPass(input.Input().BytesLeft(), nullptr, &records);
  TaggedRecord record;
  while (reader.Next(record)) {
    writer.Write(record);
    records.fetch_add(1, std::memory_order_relaxed);
  }
  progress.Erase();
  account.counts = reader.Counts();
  account.utf16 = decoded.Order();
  account.utf16_replaced = decoded.Replaced();
}

}  // namespace

int ConvertByTag(const ConvertOptions& options) {
  Inputs inputs;
  for (const std::string& name : options.Downloads) {
    inputs.push_back(std::make_unique<ConvertInput>(name));
    if (RefuseOutputIsDownload(options.Output, *inputs.back())) return 2;
  }
  OutputTarget::Check(options.Output);
  std::vector<Reading> readings;
  for (auto& input : inputs) {
    std::optional<Reading> reading = Plan(options, *input);
    if (!reading) return 1;
    readings.push_back(std::move(*reading));
  }
  const std::vector<std::string> tags = options.Labels ? *options.Labels : DefaultTags(readings);
  if (tags.empty()) {
    std::fprintf(stderr, "citeweld: %s: none of the fields asked for first is there; give -l\n",
                 inputs.front()->Shown().c_str());
    return 1;
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SayWhatWasUsed(options, tags, readings[i], inputs[i]->Shown(), inputs.size() > 1);
  }
  OutputTarget output(options.Output);
  // Chunks come to this thread as blocks of rows, which it writes straight
  // while the chunks after them are read; rows made one by one here are
  // written behind, on a thread of their own.
  std::optional<WriteBehind> behind;
  bool all_in_chunks = true;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    all_in_chunks = all_in_chunks && ReadsInChunks(*inputs[i], readings[i].layout);
  }
  ByteSink& sink = all_in_chunks ? output.Sink() : behind.emplace(output.Sink());
  std::unique_ptr<RecordWriter> writer;
  if (options.JsonLines) {
    writer = std::make_unique<JsonLinesWriter>(sink, tags, Lists(tags, readings), options.Join);
  } else {
    writer = std::make_unique<CsvWriter>(sink, tags, options.Join, options.Header);
  }
  std::vector<DownloadAccount> accounts;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    accounts.push_back({inputs[i]->Shown(), {}});
    ReadInto(options, *inputs[i], readings[i].layout, tags, *writer, output.IsTerminal(),
             accounts.back());
  }
  writer->Flush();
  if (behind) behind->Finish();
  output.Commit();
  if (!options.Quiet) {
    std::fputs(TagAccount(accounts, writer->Counts(), tags, options.Output).c_str(), stderr);
  }
  return 0;
}

}  // namespace citeweld
