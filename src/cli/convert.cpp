/*
 * Runs one conversion from parsed options to exit status. Convert opens the download, rules out
 * writing over it, settles the three parameters, and only then creates the output, runs both
 * passes and commits. Parameters left out come from a survey that needs a path, so standard input
 * is spooled first and the passes then read the spool. Failures travel as exceptions up to
 * RunConvertWith, which turns them into a message and status 1, while refused options return 2
 * without an exception.
 */
#include "cli/convert.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <new>
#include <variant>

#include "cli/convert_account.h"
#include "cli/convert_options.h"
#include "cli/convert_progress.h"
#include "cli/end_signals.h"
#include "cli/failure_report.h"
#include "cli/subcommands.h"
#include "engine/pass_settings.h"
#include "engine/pass_stats.h"
#include "engine/passes_at_once.h"
#include "engine/work_pipe.h"
#include "files/failure.h"
#include "files/file_names.h"
#include "files/input_file.h"
#include "files/output_target.h"
#include "files/spool.h"

namespace citeweld {
namespace {

constexpr const char* kConvertHelp =
    "\n"
    "Converts DOWNLOAD (\"-\": standard input) into the comma-delimited OUTPUT\n"
    "(\"-\": standard output), byte for byte as the full-screen program does.\n"
    "\n"
    "  -l, --labels LABELS        1 to 12 labels in output order, comma-separated,\n"
    "                             each 1 to 12 characters, used as given\n"
    "  -w, --label-length LENGTH  field label length, 0 to 12\n"
    "  -c, --data-column COLUMN   column at which field data begins, 1 to 28\n"
    "  -q, --quiet                no progress line, no account at the end\n"
    "\n"
    "Values left out are taken from a survey of the download. OUTPUT is replaced\n"
    "only when the conversion succeeds. Exit status: 0 done, 1 failed, 2 usage.\n";

// Returns the usage status, so callers can end with `return Refuse(...)`.
int Refuse(const OptionRefusal& refusal) {
  std::fprintf(stderr, "citeweld: %s: %s\n", refusal.Option.c_str(), refusal.Message.c_str());
  std::fputs(UsageLine("convert").c_str(), stderr);
  return 2;
}

// Gives the comma-separated form that -l takes, so TI and AU become "TI,AU".
std::string Joined(const std::vector<std::string>& labels) {
  std::string joined;
  for (const std::string& label : labels) joined += (joined.empty() ? "" : ",") + label;
  return joined;
}

// The parameters of the run: as given, the rest from the survey.
struct Parameters {
  std::vector<std::string> Labels;  // as given, not filled to the length
  int LabelLength = 0;
  int DataColumn = 0;
};

// Takes the values left out from the survey of the download, which reads
// a file by its name: standard input is copied into `spool` first. Returns
// the status to end with when the values cannot be had, else nothing.
std::optional<int> TakeFromSurvey(const ConvertOptions& options, const ParameterSurvey& survey,
                                  InputFile& download, std::optional<Spool>& spool,
                                  Parameters& chosen) {
  std::string path = options.Download;
  // Standard input can be read only once, yet both the survey and the passes need its bytes.
  if (IsStandardStream(options.Download)) {
    spool.emplace(download);
    path = spool->Path();
  }
  std::string why_not;
  const std::optional<SuggestedParameters> suggested = survey(path, why_not);
  // The path has served its purpose once the survey returns, whatever it found; the passes read
  // through the spool's Input().
  if (spool) spool->Remove();
  if (!suggested) {
    std::fprintf(stderr, "citeweld: %s: no parameters to suggest: %s; give -l, -w and -c\n",
                 ShownName(options.Download).c_str(), why_not.c_str());
    return 1;
  }
  // A given value wins over the suggested one, each parameter on its own.
  chosen.Labels = options.Labels ? *options.Labels : suggested->Labels;
  chosen.LabelLength = options.LabelLength ? *options.LabelLength : suggested->LabelLength;
  chosen.DataColumn = options.DataColumn ? *options.DataColumn : suggested->DataColumn;
  std::string from;
  // Collects the options that were not given. With only -w given this becomes "-c, -l".
  if (!options.LabelLength) from += "-w";
  if (!options.DataColumn) from += std::string(from.empty() ? "" : ", ") + "-c";
  if (!options.Labels) from += std::string(from.empty() ? "" : ", ") + "-l";
  // Given and suggested values may not fit together, so the mixture is checked before use. A
  // refusal here ends with status 2 and names the surveyed values.
  if (auto refusal = CheckParameters(chosen.Labels, chosen.LabelLength, chosen.DataColumn)) {
    refusal->Message += " (" + from + " from the survey of the download)";
    return Refuse(*refusal);
  }
  // Also with -q: a script's log shows what its conversion used.
  std::fprintf(stderr, "citeweld: using -w %d -c %d -l %s (%s from the survey)\n",
               chosen.LabelLength, chosen.DataColumn, Joined(chosen.Labels).c_str(), from.c_str());
  return std::nullopt;
}

// Both passes from `download` into the output, with the progress line.
void RunPasses(const ConvertOptions& options, InputFile& download, const PassSettings& settings,
               OutputTarget& output, PassStats& stats) {
  const bool terminal_output = output.IsTerminal();
  // With the rows themselves going to a terminal, a progress line would be mixed in among them.
  ProgressLine progress(!options.Quiet && ::isatty(STDERR_FILENO) && !terminal_output);
  WorkPipe work;
  // A failed output is reported at once, also when the download keeps pass
  // one waiting (a pipe or terminal that sends nothing more).
  download.GiveUpWhenReadable(work.AbandonedFd());
  ProgressSource counted(download, progress);
  std::atomic<std::uint64_t> records{0};
  progress.StartPass(download.BytesLeft(), &stats.LinesRead, &records);
  // The record counter is handed over only when a progress line will show it.
  RunPassesAtOnce(counted, work, output.Sink(), settings, stats,
                  progress.Enabled() ? &records : nullptr);
  progress.Erase();
}

int Convert(const ConvertOptions& options, const ParameterSurvey& survey) {
  InputFile download = InputFile::OpenNamed(options.Download);
  // Must precede everything that touches the output, because replacing it would destroy the
  // download being read.
  if (OutputIsDownload(options.Output, download)) {
    std::fprintf(stderr, "citeweld: %s: is the same file as the download %s; nothing was written\n",
                 ShownName(options.Output, true).c_str(), ShownName(options.Download).c_str());
    return 2;
  }
  // Runs ahead of the spooling and the survey, which can take long on a large download; the target
  // itself is created only once the parameters are settled.
  OutputTarget::Check(options.Output);
  Parameters chosen;
  std::optional<Spool> spool;
  if (options.Labels && options.LabelLength && options.DataColumn) {
    chosen = {*options.Labels, *options.LabelLength, *options.DataColumn};
  } else if (const auto status = TakeFromSurvey(options, survey, download, spool, chosen)) {
    return *status;
  }
  const PassSettings settings(chosen.Labels, chosen.LabelLength, chosen.DataColumn);
  OutputTarget output(options.Output);
  PassStats stats;
  // A spool exists only if standard input was surveyed, and `download` has then already been read
  // to fill it.
  RunPasses(options, spool ? spool->Input() : download, settings, output, stats);
  // Reached only when both passes return normally; an exception skips it, and so the replacing of
  // OUTPUT.
  output.Commit();
  if (!options.Quiet) {
    std::fputs(ConversionAccount(stats, chosen.Labels, options.Download, options.Output).c_str(),
               stderr);
  }
  return 0;
}

}  // namespace

int RunConvertWith(const std::vector<std::string>& args, const ParameterSurvey& survey) {
  auto parsed = ParseConvertOptions(args);
  if (const auto* refusal = std::get_if<OptionRefusal>(&parsed)) return Refuse(*refusal);
  // Refers into `parsed`, which must outlive the conversion.
  const ConvertOptions& options = std::get<ConvertOptions>(parsed);
  if (options.Help) {
    std::fputs(UsageLine("convert").c_str(), stdout);
    std::fputs(kConvertHelp, stdout);
    return 0;
  }
  // Declared outside the try block so that it is still in place while the handlers report.
  const SignalCleanup cleanup;
  try {
    return Convert(options, survey);
  } catch (const Failure& failure) {
    // A failure that carries no name is reported against the download.
    ReportFailure(failure.Name.empty() ? ShownName(options.Download) : failure.Name,
                  failure.ErrorNumber);
  } catch (const std::bad_alloc&) {
    ReportFailure(ShownName(options.Download), error_number::kOutOfMemory);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "citeweld: internal error: %s\n", e.what());
  }
  return 1;
}

// The survey is a parameter of RunConvertWith, so another can take its place without changing the
// conversion.
int RunConvert(const std::vector<std::string>& args) {
  return RunConvertWith(args, SuggestParameters);
}

}  // namespace citeweld
