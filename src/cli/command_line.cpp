#include "cli/command_line.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/convert.h"
#include "cli/survey_command.h"

namespace citeweld {
namespace {

constexpr const char* kUsage =
    "usage: citeweld [--help | --version]\n"
    "       citeweld survey DOWNLOAD [--json]\n"
    "       citeweld convert [-l LABELS] [-w LENGTH] [-c COLUMN] [-q] DOWNLOAD OUTPUT\n";

constexpr const char* kHelp =
    "\n"
    "CITEWELD turns a citation download (lines that begin with field labels such\n"
    "as \"TI  - \") into a comma-delimited file: one line per citation, every field\n"
    "in double quotes, the fields in the order of the labels you type. It also\n"
    "pages through any text file.\n"
    "\n"
    "Run it without arguments in an 80x25 (or larger) terminal. Menu keys: arrows\n"
    "and Enter, or the item digit; Esc leaves a screen. The viewer pages with PgUp,\n"
    "PgDn, Home and End. Ctrl-C ends the program at any time.\n"
    "\n"
    "Subcommands, for scripts and for a look at a download first:\n"
    "  survey   what a download holds: its lines, layout, tags and the parameters\n"
    "           that convert it cleanly, ready to paste (--json: as JSON)\n"
    "  convert  converts a download with the given or the suggested parameters and\n"
    "           says what it left out; `citeweld convert --help` lists its options\n";

}  // namespace

int RunCommandLine(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::puts("citeweld 1.0");
    return 0;
  }
  if (!args.empty() && args[0] == "survey") return RunSurvey({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "convert") return RunConvert({args.begin() + 1, args.end()});
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace citeweld
