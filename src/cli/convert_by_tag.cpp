// `citeweld convert`: one or more downloads into one CSV, JSON Lines or
// RIS output, in named fields or by tag.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "cli/convert_refusals.h"
#include "cli/convert_runs.h"
#include "conversion/convert_account.h"
#include "conversion/convert_run.h"
#include "conversion/download_plan.h"
#include "conversion/download_reading.h"
#include "files/output_target.h"
#include "files/read_ahead.h"

namespace citeweld {
namespace {

using Inputs = ConvertInputs;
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

// How the run writes and reads, from the options.
RunSettings SettingsOf(const ConvertOptions& options, bool terminal_output) {
  RunSettings settings;
  settings.format = options.Format;
  settings.tags = options.Labels;
  settings.join = options.Join;
  settings.header = options.Header;
  settings.encoding = options.Encoding;
  settings.progress = !options.Quiet && ::isatty(STDERR_FILENO) && !terminal_output;
  settings.copying_progress = !options.Quiet && ::isatty(STDERR_FILENO);
  settings.opener = options.Opener;
  settings.dedup = options.Dedup;
  settings.duplicates = options.Duplicates;
  settings.possible = options.Possible;
  settings.max_line_length = options.MaxLineLength;
  return settings;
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
  const RunSettings settings = SettingsOf(options, output.IsTerminal());
  std::vector<std::string> columns;
  const std::unique_ptr<RecordWriter> writer = MakeWriter(settings, sink, plans, columns);
  RunOutcome run = ReadDownloads(settings, inputs, plans, *writer, columns);
  if (run.accounts.empty()) return 1;
  writer->Flush();
  if (behind) behind->Finish();
  output.Commit();
  for (const auto& list : run.lists) list->Commit();
  if (!options.Quiet) {
    std::string account = ConvertAccount(run.accounts, run.written, columns,
                                         options.NamedFields(), options.Output);
    if (options.Dedup) account += DuplicatesAccount(run.dedup, run.written.records);
    std::fputs(account.c_str(), stderr);
  }
  return 0;
}

}  // namespace citeweld
