/*
 * Dispatches the command line: help and version are answered here, and a known subcommand gets the
 * remaining arguments and decides the exit status. Usage and help both walk the same subcommand
 * table, so a new entry there appears in both texts. Everything else ends with the usage on
 * standard error and status 2.
 */
#include "cli/command_line.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/subcommands.h"
#include "files/file_handle.h"

namespace citeweld {
namespace {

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
    "Subcommands, for scripts and for a look at a download first:\n";

// The program's usage: its own options, then a line per subcommand.
std::string Usage() {
  std::string usage = "usage: citeweld [--help | --version]\n";
  for (const Subcommand& subcommand : Subcommands()) {
    usage += "       citeweld " + std::string(subcommand.name) + " " +
             std::string(subcommand.usage) + "\n";
  }
  return usage;
}

std::string Help() {
  std::string help = Usage() + kHelp;
  for (const Subcommand& subcommand : Subcommands()) {
    std::string name(subcommand.name);
    // Pads the name so the summaries line up: "convert" gets two spaces, "survey" three. A name
    // over 9 characters would be cut.
    name.resize(9, ' ');
    help += "  " + name + std::string(subcommand.summary) + "\n";
  }
  return help;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  // Comes before any other work: a file opened while descriptor 1 or 2 is closed could get that
  // number, and messages would then land in it.
  if (!OpenClosedStandardDescriptors()) {
    std::fputs("citeweld: a closed standard descriptor could not be opened on /dev/null\n", stderr);
    return 1;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Counts only as the sole argument.
  if (args.size() == 1 && args[0] == "--help") {
    std::fputs(Help().c_str(), stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::puts("citeweld 1.0");
    return 0;
  }
  if (!args.empty()) {
    if (const Subcommand* subcommand = FindSubcommand(args[0])) {
      return subcommand->run({args.begin() + 1, args.end()});
    }
  }
  // Also reached with no arguments at all.
  std::fputs(Usage().c_str(), stderr);
  return 2;
}

}  // namespace citeweld
