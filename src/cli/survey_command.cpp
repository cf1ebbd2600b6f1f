// `citeweld survey`: its arguments, the report and the status.
#include "cli/survey_command.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "cli/failure_report.h"
#include "files/failure.h"
#include "files/file_system.h"
#include "survey/survey.h"

namespace citeweld {
namespace {

constexpr const char* kUsage = "usage: citeweld survey DOWNLOAD [--json]\n";

}  // namespace

int RunSurvey(const std::vector<std::string>& args) {
  bool json = false;
  std::string path;
  bool have_path = false;
  for (const std::string& arg : args) {
    if (arg == "--json") {
      json = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "citeweld: survey: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    } else if (have_path) {
      std::fprintf(stderr, "citeweld: survey: one download only\n%s", kUsage);
      return 2;
    } else {
      path = arg;
      have_path = true;
    }
  }
  if (!have_path) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  SurveyFindings found;
  try {
    found = SurveyPath(path);
  } catch (const Failure& failure) {
    ReportFailure(PrintedName(path), failure.ErrorNumber);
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
