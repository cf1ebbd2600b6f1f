#include "cli/convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <cstdio>
#include <new>
#include <thread>
#include <variant>

#include "cli/convert_account.h"
#include "files/output_target.h"
#include "cli/convert_options.h"
#include "engine/work_pipe.h"
#include "cli/convert_progress.h"
#include "cli/failure_report.h"
#include "engine/byte_order_mark.h"
#include "engine/clean_up_pass.h"
#include "engine/convert_pass.h"
#include "engine/line_writer.h"
#include "engine/pass_settings.h"
#include "engine/pass_stats.h"
#include "engine/text_reader.h"
#include "files/failure.h"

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

int Refuse(const OptionRefusal& refusal) {
  std::fprintf(stderr, "citeweld: %s: %s\n", refusal.Option.c_str(), refusal.Message.c_str());
  std::fputs(kConvertUsage, stderr);
  return 2;
}

std::string Joined(const std::vector<std::string>& labels) {
  std::string joined;
  for (const std::string& label : labels) joined += (joined.empty() ? "" : ",") + label;
  return joined;
}

// The bytes still to read from `fd`, when it is a regular file; else 0.
std::uint64_t BytesToRead(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0 || at > st.st_size) return static_cast<std::uint64_t>(st.st_size);
  return static_cast<std::uint64_t>(st.st_size - at);
}

// Both passes at once: pass one on a thread of its own writes the work file
// into a pipe in memory, from which pass two, here, reads it. The progress
// line follows pass one's reading; pass two's records come to it through an
// atomic counter.
void RunPasses(int download_fd, const std::string& download_name, std::uint64_t download_size,
               int output_fd, const std::string& output_name, const PassSettings& settings,
               ProgressLine& progress, PassStats& stats) {
  WorkPipe work;
  std::atomic<std::uint64_t> records{0};
  std::exception_ptr pass_one_failure;
  std::atomic<bool> pass_one_failed{false};
  std::thread pass_one([&] {
    try {
      DescriptorSource source(download_fd, download_name, work.AbandonedFd());
      ProgressSource counted(source, progress);
      DownloadText text(counted);
      PublishingSink published(work, stats.Separators);
      LineWriter writer(published);
      std::int16_t counter = 0;
      progress.StartPass(download_size, &stats.LinesRead, &records);
      CleanUpPass(text.reader(), writer, settings, counter, {}, &stats);
    } catch (...) {
      pass_one_failure = std::current_exception();
      pass_one_failed.store(true);
    }
    work.CloseWriting();
  });
  try {
    TextReader reader(work);
    DescriptorSink sink(output_fd, output_name);
    LineWriter writer(sink);
    std::vector<std::string> fields;
    std::int16_t counter = 0;
    const auto count = [&records](std::int16_t) { records.fetch_add(1, std::memory_order_relaxed); };
    ConvertPass(reader, writer, settings, fields, counter,
                progress.Enabled() ? Progress(count) : Progress(), &stats);
  } catch (...) {
    // A failure of pass one ends its work file early, and a failure of pass
    // two that follows is only its consequence: report the cause. (Pass one
    // failing after this point is the consequence of the abandoned pipe.)
    const bool cause_is_pass_one = pass_one_failed.load();
    work.Abandon();
    pass_one.join();
    if (cause_is_pass_one) std::rethrow_exception(pass_one_failure);
    throw;
  }
  pass_one.join();
  if (pass_one_failure) std::rethrow_exception(pass_one_failure);
}

// The parameters of the run: as given, the rest from the survey.
struct Parameters {
  std::vector<std::string> Labels;  // as given, not filled to the length
  int LabelLength = 0;
  int DataColumn = 0;
};

int Convert(const ConvertOptions& options, const ParameterSurvey& survey) {
  const std::string download_name = options.Download == "-" ? "standard input" : options.Download;
  const std::string output_name = options.Output == "-" ? "standard output" : options.Output;
  Descriptor download = OpenDownload(options.Download);
  if (OutputIsDownload(options.Output, download.fd())) {
    std::fprintf(stderr, "citeweld: %s: is the same file as the download %s; nothing was written\n",
                 output_name.c_str(), download_name.c_str());
    return 2;
  }

  Parameters chosen;
  int download_fd = download.fd();
  std::optional<Spool> spool;
  if (options.Labels && options.LabelLength && options.DataColumn) {
    chosen = {*options.Labels, *options.LabelLength, *options.DataColumn};
  } else {
    // The survey reads a file by its name: standard input is copied first.
    std::string path = options.Download;
    if (options.Download == "-") {
      spool.emplace(download.fd());
      path = spool->Path();
      download_fd = spool->fd();
    }
    std::string why_not;
    const std::optional<SuggestedParameters> suggested = survey(path, why_not);
    if (spool) spool->Remove();
    if (!suggested) {
      std::fprintf(stderr, "citeweld: %s: no parameters to suggest: %s; give -l, -w and -c\n",
                   download_name.c_str(), why_not.c_str());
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
                 chosen.LabelLength, chosen.DataColumn, Joined(chosen.Labels).c_str(),
                 from.c_str());
  }

  PassSettings settings;
  settings.LabelLength = chosen.LabelLength;
  settings.DataColumn = chosen.DataColumn;
  for (const std::string& label : chosen.Labels) {
    std::string filled = label;
    filled.resize(static_cast<std::size_t>(chosen.LabelLength), ' ');
    settings.LabelList.push_back(filled);
  }
  settings.PackedLabels = MakePackedLabels(settings.LabelList);

  const std::uint64_t download_size = BytesToRead(download_fd);
  OutputTarget output(options.Output);
  const bool terminal_output = options.Output == "-" && ::isatty(STDOUT_FILENO);
  ProgressLine progress(!options.Quiet && ::isatty(STDERR_FILENO) && !terminal_output);
  PassStats stats;
  RunPasses(download_fd, download_name, download_size, output.fd(), output_name, settings,
            progress, stats);
  progress.Erase();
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
  const ConvertOptions& options = std::get<ConvertOptions>(parsed);
  if (options.Help) {
    std::fputs(kConvertUsage, stdout);
    std::fputs(kConvertHelp, stdout);
    return 0;
  }
  const SignalCleanup cleanup;
  try {
    return Convert(options, survey);
  } catch (const FileFailure& failure) {
    ReportFailure(failure.Name, failure.ErrorNumber);
  } catch (const Failure& failure) {
    ReportFailure(options.Download == "-" ? "standard input" : options.Download,
                  failure.ErrorNumber);
  } catch (const std::bad_alloc&) {
    ReportFailure(options.Download == "-" ? "standard input" : options.Download,
                  error_number::kOutOfMemory);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "citeweld: internal error: %s\n", e.what());
  }
  return 1;
}

int RunConvert(const std::vector<std::string>& args) {
  return RunConvertWith(args, SuggestParameters);
}

}  // namespace citeweld
