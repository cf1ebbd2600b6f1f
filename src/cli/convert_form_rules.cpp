// `citeweld convert --form-rules`: the full-screen program's two passes, at
// once, and their account.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "cli/convert_account.h"
#include "cli/convert_progress.h"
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

// The parameters of the run: as given, the rest from the survey.
struct Parameters {
  std::vector<std::string> Labels;  // as given, not filled to the length
  int LabelLength = 0;
  int DataColumn = 0;
  std::optional<TagLayout> Layout;  // the download's, when a survey found it
};

// The layout the judge reads the download in: the survey's, or the one the
// parameters give, its records beginning with the first label.
TagLayout JudgedLayout(const Parameters& chosen) {
  if (chosen.Layout) return *chosen.Layout;
  TagLayout layout;
  layout.label_length = chosen.LabelLength;
  layout.data_column = chosen.DataColumn;
  layout.opening_tag = chosen.Labels.front();
  layout.kind = layout.opening_tag.front() == '%'                  ? TagLayout::Kind::kRefer
                : layout.data_column == layout.label_length + 2 ? TagLayout::Kind::kBlank
                                                                  : TagLayout::Kind::kDash;
  layout.end_tag = "ER";
  return layout;
}

// Takes the values left out from the survey of the download. Returns the
// status to end with when the values cannot be had, else nothing.
std::optional<int> TakeFromSurvey(const ConvertOptions& options, const ParameterSurvey& survey,
                                  ConvertInput& download, Parameters& chosen) {
  std::string why_not;
  const std::optional<SuggestedParameters> suggested = survey(download.SurveyPath(), why_not);
  download.SurveyDone();
  if (!suggested) {
    std::fprintf(stderr, "citeweld: %s: no parameters to suggest: %s; give -l, -w and -c\n",
                 download.Shown().c_str(), why_not.c_str());
    return 1;
  }
  chosen.Labels = options.Labels ? *options.Labels : suggested->Labels;
  chosen.LabelLength = options.LabelLength ? *options.LabelLength : suggested->LabelLength;
  chosen.DataColumn = options.DataColumn ? *options.DataColumn : suggested->DataColumn;
  chosen.Layout = suggested->Layout;
  std::string from;
  if (!options.LabelLength) from += "-w";
  if (!options.DataColumn) from += std::string(from.empty() ? "" : ", ") + "-c";
  if (!options.Labels) from += std::string(from.empty() ? "" : ", ") + "-l";
  if (auto refusal = CheckParameters(chosen.Labels, chosen.LabelLength, chosen.DataColumn)) {
    refusal->Message += " (" + from + " from the survey of the download)";
    return Refuse(*refusal);
  }
  // Also with -q: a script's log shows what its conversion used.
  std::fprintf(stderr, "citeweld: using -w %d -c %d -l %s (%s from the survey)\n",
               chosen.LabelLength, chosen.DataColumn, CommaJoined(chosen.Labels).c_str(),
               from.c_str());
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
  Parameters chosen;
  if (options.Labels && options.LabelLength && options.DataColumn) {
    chosen = {*options.Labels, *options.LabelLength, *options.DataColumn, std::nullopt};
  } else if (const auto status = TakeFromSurvey(options, survey, download, chosen)) {
    return *status;
  }
  const PassSettings settings(chosen.Labels, chosen.LabelLength, chosen.DataColumn);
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
  RunPasses(options, download.Input(), settings, output, stats, JudgedLayout(chosen),
            options.Quiet ? nullptr : &judged);
  output.Commit();
  if (!options.Quiet) {
    std::fputs(ConversionAccount(stats, judged, settings, options.Output).c_str(), stderr);
  }
  return 0;
}

}  // namespace citeweld
