/*
 * Carries the convert command from its arguments to an exit status. RunConvertWith parses the
 * arguments first, so that a refusal or the help returns before a conversion starts, and then
 * hands the options to the conversion by form rules or to the one by tag. Failures thrown from
 * either are reported here and end in status 1.
 */
#include "cli/convert.h"

#include <cstdio>
#include <new>
#include <variant>

#include "cli/convert_options.h"
#include "cli/convert_refusals.h"
#include "cli/convert_runs.h"
#include "cli/end_signals.h"
#include "cli/failure_report.h"
#include "cli/subcommands.h"
#include "files/failure.h"
#include "files/file_names.h"
#include "files/output_target.h"

namespace citeweld {
namespace {

constexpr const char* kConvertIntro =
    "\n"
    "Converts each DOWNLOAD (\"-\": standard input) into OUTPUT (\"-\": standard\n"
    "output): one row per record, in named fields that mean the same in every\n"
    "layout, or with -l by tag, each field its tag's whole text.\n"
    "\n";

constexpr const char* kConvertEnd =
    "\n"
    "Named fields: id, title, authors, year, source, volume, issue, pages, doi,\n"
    "abstract, keywords, type, language, issn, pmid, publisher, address, cited,\n"
    "url, and where a row came from: format, download, record.\n"
    "Values left out are taken from a survey of each download. OUTPUT is replaced\n"
    "only when the conversion succeeds. Exit status: 0 done, 1 failed, 2 usage.\n";

}  // namespace

int RunConvertWith(const std::vector<std::string>& args, const ParameterSurvey& survey,
                   std::size_t max_line_length) {
  auto parsed = ParseConvertOptions(args);
  if (const auto* refusal = std::get_if<OptionRefusal>(&parsed)) return Refuse(*refusal);
  // A reference into `parsed`, so the limit set next changes the options the conversion receives.
  ConvertOptions& options = std::get<ConvertOptions>(parsed);
  options.MaxLineLength = max_line_length;
  if (options.Help) {
    std::fputs(UsageLine("convert").c_str(), stdout);
    std::fputs(kConvertIntro, stdout);
    std::fputs(ConvertOptionsHelp().c_str(), stdout);
    std::fputs(kConvertEnd, stdout);
    return 0;
  }
  // Declared outside the try block, so it outlives the conversion and the reports in the handlers
  // below.
  const SignalCleanup cleanup;
  // Stands in for failures that carry no name of their own. It is made before the try block
  // because the handlers could not see it otherwise.
  const std::string first = ShownName(options.Downloads.front());
  // The order of the handlers matters: std::bad_alloc is itself a std::exception, so the general
  // handler has to come last.
  try {
    // Only the conversion by form rules is given the survey.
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
