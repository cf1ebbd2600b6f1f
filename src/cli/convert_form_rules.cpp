// `citeweld convert --form-rules`: the full-screen program's two passes, at
// once, and their account.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "cli/convert_account.h"
#include "cli/convert_progress.h"
#include "cli/convert_runs.h"
#include "engine/pass_settings.h"
#include "engine/pass_stats.h"
#include "engine/passes_at_once.h"
#include "files/byte_pipe.h"
#include "files/file_names.h"
#include "files/output_target.h"

namespace citeweld {
namespace {

// The parameters of the run: as given, the rest from the survey.
struct Parameters {
  std::vector<std::string> Labels;  // as given, not filled to the length
  int LabelLength = 0;
  int DataColumn = 0;
};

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

// Both passes from `download` into the output, with the progress line.
void RunPasses(const ConvertOptions& options, InputFile& download, const PassSettings& settings,
               OutputTarget& output, PassStats& stats) {
  ProgressLine progress(!options.Quiet && ::isatty(STDERR_FILENO) && !output.IsTerminal());
  BytePipe work;
  // A failed output is reported at once, also when the download keeps pass
  // one waiting (a pipe or terminal that sends nothing more).
  download.GiveUpWhenReadable(work.AbandonedFd());
  ProgressSource counted(download, progress);
  std::atomic<std::uint64_t> records{0};
  progress.StartPass(download.BytesLeft(), &stats.LinesRead, &records);
  RunPassesAtOnce(counted, work, output.Sink(), settings, stats,
                  progress.Enabled() ? &records : nullptr);
  progress.Erase();
}

}  // namespace

int ConvertByFormRules(const ConvertOptions& options, const ParameterSurvey& survey) {
  ConvertInput download(options.Download());
  if (RefuseOutputIsDownload(options.Output, download)) return 2;
  OutputTarget::Check(options.Output);
  Parameters chosen;
  if (options.Labels && options.LabelLength && options.DataColumn) {
    chosen = {*options.Labels, *options.LabelLength, *options.DataColumn};
  } else if (const auto status = TakeFromSurvey(options, survey, download, chosen)) {
    return *status;
  }
  const PassSettings settings(chosen.Labels, chosen.LabelLength, chosen.DataColumn);
  OutputTarget output(options.Output);
  PassStats stats;
  RunPasses(options, download.Input(), settings, output, stats);
  output.Commit();
  if (!options.Quiet) {
    std::fputs(
        ConversionAccount(stats, chosen.Labels, options.Download(), options.Output).c_str(),
        stderr);
  }
  return 0;
}

}  // namespace citeweld
