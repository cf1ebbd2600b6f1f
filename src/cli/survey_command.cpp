// `citeweld survey`: its arguments, the report and the status.
#include "cli/survey_command.h"

#include <malloc.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <variant>

#include "cli/failure_report.h"
#include "cli/option_parser.h"
#include "cli/subcommands.h"
#include "files/failure.h"
#include "files/file_system.h"
#include "survey/survey.h"

namespace citeweld {
namespace {

constexpr OptionEntry kOptions[] = {
    {0, "json", false, "", "the same facts as one JSON object, for scripts"},
    {'h', "help", false, "", ""},
};

}  // namespace

int RunSurvey(const std::vector<std::string>& args) {
#ifdef M_ARENA_MAX
  // The survey reads parts of a large file and tries label lists on up to a
  // dozen threads: a malloc arena for each kept about a MiB of freed memory
  // resident. Four serve them as fast.
  mallopt(M_ARENA_MAX, 4);
#endif
  const std::string usage = UsageLine("survey");
  const char* const kUsage = usage.c_str();
  const auto parsed = ParseArgs(args, kOptions);
  if (const auto* refusal = std::get_if<OptionRefusal>(&parsed)) {
    std::fprintf(stderr, "citeweld: survey: unknown option %s\n%s",
                 PrintedName(refusal->Word).c_str(), kUsage);
    return 2;
  }
  bool json = false;
  for (const auto& [entry, value] : std::get<ParsedArgs>(parsed).options) {
    if (entry->letter == 'h') {
      std::fputs(kUsage, stdout);
      std::fputs(("\nTells what DOWNLOAD (\"-\": standard input) holds and how to convert it.\n\n" +
                  OptionsHelp(kOptions))
                     .c_str(),
                 stdout);
      return 0;
    }
    json = true;  // --json, the other option
  }
  const std::vector<std::string>& operands = std::get<ParsedArgs>(parsed).operands;
  if (operands.size() > 1) {
    std::fprintf(stderr, "citeweld: survey: one download only\n%s", kUsage);
    return 2;
  }
  if (operands.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& path = operands.front();
  SurveyFindings found;
  try {
    found = SurveyPath(path);
  } catch (const Failure& failure) {
    ReportFailure(PrintedName(path), failure);
    return 1;
  } catch (const std::bad_alloc&) {
    ReportFailure(PrintedName(path), error_number::kOutOfMemory);
    return 1;
  }
  const std::string text = json ? SurveyJson(found, path) : SurveyReport(found, path);
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0) {
    ReportFailure("standard output", ErrorNumberFromErrno(errno));
    return 1;
  }
  return 0;
}

}  // namespace citeweld
