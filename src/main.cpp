// CITEWELD: turns citation downloads into comma-delimited files.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include "app/main_loop.h"
#include "screen/shared_state.h"
#include "console/terminal_console.h"
#include "errors/error_trap.h"
#include "files/failure.h"

namespace {

constexpr const char* kUsage = "usage: citeweld [--help | --version]\n";

constexpr const char* kHelp =
    "usage: citeweld [--help | --version]\n"
    "\n"
    "CITEWELD turns a citation download (lines that begin with field labels such\n"
    "as \"TI  - \") into a comma-delimited file: one line per citation, every field\n"
    "in double quotes, the fields in the order of the labels you type. It also\n"
    "pages through any text file.\n"
    "\n"
    "Run it without arguments in an 80x25 (or larger) terminal. Menu keys: arrows\n"
    "and Enter, or the item digit; Esc leaves a screen. The viewer pages with PgUp,\n"
    "PgDn, Home and End. Ctrl-C ends the program at any time.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::puts("citeweld 1.0");
      return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fputs("citeweld: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  std::setlocale(LC_ALL, "");

  std::optional<citeweld::TerminalConsole> console;
  try {
    console.emplace();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "citeweld: %s\n", e.what());
    return 1;
  }
  citeweld::SharedState state;
  try {
    const int status = citeweld::MainLoop(*console, state);
    console.reset();
    return status;
  } catch (const citeweld::Interrupted& interrupted) {
    console.reset();
    return interrupted.exit_status;
  } catch (const citeweld::UnhandledError& error) {
    console.reset();
    std::fprintf(stderr, "citeweld: unhandled error %d: %s\n", error.ErrorNumber,
                 citeweld::ErrorDescription(error.ErrorNumber).c_str());
    return 1;
  } catch (const std::exception& e) {
    console.reset();
    std::fprintf(stderr, "citeweld: internal error: %s\n", e.what());
    return 1;
  }
}
