// CITEWELD: turns citation downloads into comma-delimited files.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>

#include "app/main_loop.h"
#include "cli/command_line.h"
#include "screen/shared_state.h"
#include "console/terminal_console.h"
#include "errors/error_trap.h"
#include "files/failure.h"

// Arguments select the command line, which returns before the terminal check and so also runs in a
// pipe. Without them the interactive loop runs, and its status becomes the exit status.
int main(int argc, char** argv) {
  if (argc > 1) return citeweld::RunCommandLine(argc, argv);
  // Both ends are needed: redirecting either one is refused with status 1.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fputs("citeweld: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  std::setlocale(LC_ALL, "");

  // Held in an optional so that it can be destroyed before main returns, ahead of any error
  // message.
  std::optional<citeweld::TerminalConsole> console;
  try {
    console.emplace();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "citeweld: %s\n", e.what());
    return 1;
  }
  citeweld::SharedState state;
  try {
    // On each way out handled here the console is reset first, then stderr is written. The handler
    // for std::exception stands last, since it would also take types derived from it.
    const int status = citeweld::MainLoop(*console, state);
    console.reset();
    return status;
  } catch (const citeweld::Interrupted& interrupted) {
    console.reset();
    // An interruption prints nothing and passes on the status it carries.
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
