#pragma once

#include <memory>

#include "console/console.h"
#include "console/interrupted.h"

namespace citeweld {

/// The console on the real terminal, drawn with ncursesw. Shows the 80x25
/// model at the terminal's top-left (or a notice asking for a bigger
/// terminal), decodes the terminal's key sequences into PC keys, and gives
/// the terminal back as it found it on every way out: destructor, Restore(),
/// the end signals, crashes and std::terminate. Ctrl-C and the end signals
/// (console/terminal_signals.h) throw Interrupted out of the next ReadKey,
/// Refresh, RefreshSoon or RefreshIfDue.
class TerminalConsole : public Console {
 public:
  /// Takes over the terminal on standard input and output. Throws
  /// std::runtime_error with a readable message when that is impossible
  /// (not a terminal, TERM unset or unknown, its description unreadable, no
  /// cursor addressing), leaving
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
  /// Refreshes only when the last refresh is at least 50 ms old; looks at
  /// the clock on every 256th call.
  void RefreshSoon() override;
  /// Refreshes when the last refresh is at least 50 ms old.
  void RefreshIfDue() override;

  /// Gives the terminal back: normal screen, visible cursor, default
  /// colours, the shell's modes and signal handlers. Safe to call more than
  /// once. Afterwards Refresh and RefreshSoon do nothing and ReadKey throws
  /// std::logic_error.
  void Restore();

  /// Private state; public only so that the exit and std::terminate
  /// handlers can reach it.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace citeweld
