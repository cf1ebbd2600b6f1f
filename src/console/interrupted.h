#pragma once

namespace citeweld {

/// Thrown once Ctrl-C or an end signal (SIGTERM, SIGHUP, SIGUSR1, SIGALRM,
/// ...) has asked the program to end: out of the console's ReadKey, Refresh
/// and RefreshSoon, and so out of any file operation that waits. Deliberately
/// not derived from std::exception, so that no handler for ordinary errors
/// swallows it; main() catches it, restores the terminal and exits with
/// `exit_status` (128 + the signal number: 130, 143, 129, ...).
struct Interrupted {
  int exit_status;
};

}  // namespace citeweld
