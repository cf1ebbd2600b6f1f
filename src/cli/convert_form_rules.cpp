// `citeweld convert --form-rules`: the full-screen program's two passes, at
// once, and their account.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "conversion/download_plan.h"
#include "conversion/form_account.h"
#include "conversion/convert_progress.h"
#include "cli/convert_refusals.h"
#include "cli/convert_runs.h"
#include "engine/pass_settings.h"
#include "engine/pass_stats.h"
#include "engine/passes_at_once.h"
#include "files/byte_pipe.h"
#include "files/file_names.h"
#include "files/output_target.h"
#include "files/read_ahead.h"
#include "judge/judge.h"
#include "judge/judge_behind.h"
#include "judge/judge_run.h"
#include "judge/threaded_truth.h"

namespace citeweld {
namespace {

// The output's bytes on their way to the disk: as quick as more, and the
// memory is kept for the judge's side.
constexpr std::size_t kWrittenBehind = std::size_t{1} << 20;

// The plan of the run: the parameters given, the values left out from the
// survey of the download. Returns the status to end with when the values
// cannot be had, else nothing.
std::optional<int> PlanRun(const ConvertOptions& options, const ParameterSurvey& survey,
                           ConvertInput& download, DownloadPlan& plan) {
  if (options.Labels && options.LabelLength && options.DataColumn) {
    plan = PlanFormRules(options.Labels, options.LabelLength, options.DataColumn, nullptr);
    return std::nullopt;
  }
  std::string why_not;
  const std::optional<SuggestedParameters> suggested = survey(download.SurveyPath(), why_not);
  download.SurveyDone();
  if (!suggested) {
    std::fprintf(stderr, "citeweld: %s: no parameters to suggest: %s; give -l, -w and -c\n",
                 download.Shown().c_str(), why_not.c_str());
    return 1;
  }
  plan = PlanFormRules(options.Labels, options.LabelLength, options.DataColumn, &*suggested);
  const FormParameters& form = *plan.form;
  if (auto refusal = CheckParameters(form.labels, form.label_length, form.data_column)) {
    refusal->Message += " (" + plan.from_survey + " from the survey of the download)";
    return Refuse(*refusal);
  }
  // Also with -q: a script's log shows what its conversion used.
  std::fprintf(stderr, "citeweld: using %s (%s from the survey)\n", plan.Using().c_str(),
               plan.from_survey.c_str());
  return std::nullopt;
}

// Both passes from `download` into the output, with the progress line;
// with `judged`, counting into `stats` for the account, and the judge
// beside them, reading the download a second time. Without, nothing is
// counted, as in the full-screen program.
void RunPasses(const ConvertOptions& options, InputFile& download, const PassSettings& settings,
               OutputTarget& output, PassStats& stats, const TagLayout& layout,
               JudgeCounts* judged) {
  std::optional<ThreadedTruth> truth;
  std::optional<Judge> judge;
  std::optional<JudgeBehind> judging;
  if (judged != nullptr) {
    const std::uint64_t start = download.Position();
    truth.emplace(download, start, start + download.BytesLeft(), layout,
                  TagsOfLabels(settings.LabelList));
    judge.emplace(TagsOfLabels(settings.LabelList), settings.DataColumn, *truth);
    judging.emplace(*judge, settings.LabelList.size());
    stats.Observer = &*judging;
  }
  ProgressLine progress(!options.Quiet && ::isatty(STDERR_FILENO) && !output.IsTerminal());
  BytePipe work;
  // The output is written on a thread of its own, so that pass two does not
  // wait for the disk. A failed output is reported at once, also when the
  // download keeps pass one waiting (a pipe or terminal that sends nothing
  // more): it abandons the work file, which pass one gives up at.
  WriteBehind behind(output.Sink(), &work, kWrittenBehind);
  download.GiveUpWhenReadable(work.AbandonedFd());
  ProgressSource counted(download, progress);
  std::atomic<std::uint64_t> records{0};
  progress.StartPass(download.BytesLeft(), &stats.LinesRead, &records);
  try {
    // A file's reads never wait: it is read ahead.
    RunPassesAtOnce(counted, work, behind, settings, judged != nullptr ? &stats : nullptr,
                    progress.Enabled() ? &records : nullptr, download.IsRegular());
    behind.Finish();
  } catch (...) {
    behind.ThrowOwnFailure();  // the cause, when the output failed
    throw;
  }
  progress.Erase();
  if (judge) {
    judging->Finish();
    *judged = judge->Counts();
  }
}

}  // namespace

int ConvertByFormRules(const ConvertOptions& options, const ParameterSurvey& survey) {
  ConvertInput download(options.Download());
  if (RefuseOutputIsDownload(options.Output, download)) return 2;
  OutputTarget::Check(options.Output);
  DownloadPlan plan;
  if (const auto status = PlanRun(options, survey, download, plan)) return *status;
  const FormParameters& form = *plan.form;
  const PassSettings settings(form.labels, form.label_length, form.data_column);
  if (const Utf16 order = download.Utf16Order(); order != Utf16::kNone) {
    // Also with -q: the rows will not hold the download's text.
    std::fprintf(stderr,
                 "citeweld: %s: warning: the download is %s, and the form's rules read its bytes "
                 "as they are: letters past U+007F turn into other bytes and a byte-order mark "
                 "hides the first record; convert without --form-rules reads it decoded\n",
                 download.Shown().c_str(), Utf16Name(order));
  }
  // The account comes from the judge, which reads the download once more.
  if (!options.Quiet) {
    ProgressLine copying(::isatty(STDERR_FILENO), ProgressLine::Reading::kCopy);
    download.MakeRereadable(&copying);
  }
  OutputTarget output(options.Output);
  PassStats stats;
  JudgeCounts judged;
  RunPasses(options, download.Input(), settings, output, stats, plan.layout,
            options.Quiet ? nullptr : &judged);
  output.Commit();
  if (!options.Quiet) {
    std::fputs(ConversionAccount(stats, judged, settings, options.Output).c_str(), stderr);
  }
  return 0;
}

}  // namespace citeweld
