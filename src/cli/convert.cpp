#include "cli/convert.h"

#include <cstdio>
#include <new>
#include <variant>

#include "cli/convert_options.h"
#include "cli/convert_runs.h"
#include "cli/end_signals.h"
#include "cli/failure_report.h"
#include "cli/subcommands.h"
#include "files/failure.h"
#include "files/file_names.h"
#include "files/output_target.h"

namespace citeweld {
namespace {

constexpr const char* kConvertHelp =
    "\n"
    "Converts each DOWNLOAD (\"-\": standard input) into OUTPUT (\"-\": standard\n"
    "output), reading it by tag: one row per record, every field holding the\n"
    "whole text of its tag, every value of a repeated tag.\n"
    "\n"
    "  -l, --labels TAGS          the tags to write, in order, comma or blank\n"
    "                             separated (default: the identifier, title,\n"
    "                             authors, source, year, volume, issue, pages, DOI\n"
    "                             and abstract that the download has)\n"
    "  -w, --label-length LENGTH  the width of the tag column, 1 to 12\n"
    "  -c, --data-column COLUMN   the column at which data begins, 1 to 28, and\n"
    "                             with -w at least the label length plus 2\n"
    "      --opener TAG           the tag that begins every record\n"
    "      --join SEP             between the values of a tag (default \"; \")\n"
    "      --format csv|jsonl     CSV with a header row (default), or JSON Lines\n"
    "      --no-header            CSV without the header row\n"
    "  -q, --quiet                no progress line, no account at the end\n"
    "\n"
    "      --form-rules           the full-screen program's two passes instead,\n"
    "                             byte for byte: -l takes 1 to 12 labels (comma-\n"
    "                             separated, each 1 to 12 characters, used as\n"
    "                             given), -w 0 to 12, and one DOWNLOAD\n"
    "\n"
    "Values left out are taken from a survey of each download. OUTPUT is replaced\n"
    "only when the conversion succeeds. Exit status: 0 done, 1 failed, 2 usage.\n";

}  // namespace

int Refuse(const OptionRefusal& refusal) {
  std::fprintf(stderr, "citeweld: %s: %s\n", refusal.Option.c_str(), refusal.Message.c_str());
  std::fputs(UsageLine("convert").c_str(), stderr);
  return 2;
}

std::string CommaJoined(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ",") + item;
  return joined;
}

bool RefuseOutputIsDownload(const std::string& output, const ConvertInput& input) {
  if (!OutputIsDownload(output, input.Opened())) return false;
  std::fprintf(stderr, "citeweld: %s: is the same file as the download %s; nothing was written\n",
               ShownName(output, true).c_str(), input.Shown().c_str());
  return true;
}

int RunConvertWith(const std::vector<std::string>& args, const ParameterSurvey& survey,
                   std::size_t max_line_length) {
  auto parsed = ParseConvertOptions(args);
  if (const auto* refusal = std::get_if<OptionRefusal>(&parsed)) return Refuse(*refusal);
  ConvertOptions& options = std::get<ConvertOptions>(parsed);
  options.MaxLineLength = max_line_length;
  if (options.Help) {
    std::fputs(UsageLine("convert").c_str(), stdout);
    std::fputs(kConvertHelp, stdout);
    return 0;
  }
  const SignalCleanup cleanup;
  const std::string first = ShownName(options.Downloads.front());
  try {
    return options.FormRules ? ConvertByFormRules(options, survey) : ConvertByTag(options);
  } catch (const Failure& failure) {
    ReportFailure(failure.Name.empty() ? first : failure.Name, failure);
  } catch (const std::bad_alloc&) {
    ReportFailure(first, error_number::kOutOfMemory);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "citeweld: internal error: %s\n", e.what());
  }
  return 1;
}

int RunConvert(const std::vector<std::string>& args) {
  return RunConvertWith(args, SuggestParameters);
}

}  // namespace citeweld
