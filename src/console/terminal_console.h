#pragma once

#include <memory>

#include "console/console.h"

namespace citeweld {

/// Thrown out of ReadKey, Refresh and RefreshSoon once Ctrl-C, SIGTERM or
/// SIGHUP has asked the program to end. Deliberately not derived from
/// std::exception, so that no handler for ordinary errors swallows it;
/// main() catches it, restores the terminal and exits with `exit_status`
/// (128 + the signal number: 130, 143, 129).
struct Interrupted {
  int exit_status;
};

/// The console on the real terminal, drawn with ncursesw. Shows the 80x25
/// model at the terminal's top-left (or a notice asking for a bigger
/// terminal), decodes the terminal's key sequences into PC keys, and gives
/// the terminal back as it found it on every way out: destructor, Restore(),
/// the end signals, crashes and std::terminate.
class TerminalConsole : public Console {
 public:
  /// Takes over the terminal on standard input and output. Throws
  /// std::runtime_error with a readable message when that is impossible
  /// (not a terminal, TERM unset or unknown, no cursor addressing), leaving
  /// nothing changed. Only one may exist at a time. Expects setlocale(LC_ALL,
  /// "") to have run.
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  /// Refreshes the terminal, then waits for a key without spinning. Keys
  /// typed while the size notice is shown are dropped.
  Key ReadKey() override;
  /// Brings the terminal up to date with the model now.
  void Refresh() override;
  /// Refreshes only when the last refresh is at least 50 ms old.
  void RefreshSoon() override;

  /// Gives the terminal back: normal screen, visible cursor, default
  /// colours, the shell's modes and signal handlers. Safe to call more than
  /// once. Afterwards Refresh and RefreshSoon do nothing and ReadKey throws
  /// std::logic_error.
  void Restore();

  /// Private state; public only so that the signal and exit handlers can
  /// reach it.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace citeweld
