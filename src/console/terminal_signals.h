#pragma once

#include <termios.h>

#include <string_view>

namespace citeweld {

/// The signal handling of the terminal console, from Install to Uninstall.
///
/// - End signals, every catchable signal whose default action ends the
///   process without a crash (SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2,
///   SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT and the
///   real-time signals): the first is noted as pending for the console to act
///   on; a second while the first is pending puts the terminal back, removes
///   the temporary files prepared for it (files/removal_on_signal.h) and ends
///   the process at once (128 + its number).
/// - SIGWINCH is noted for the next refresh.
/// - Crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS,
///   SIGTRAP) put the terminal back, remove those files and then take their
///   default action.
/// - SIGPIPE and SIGXFSZ are ignored, so that a write to a pipe without a
///   reader or past the file-size limit fails with an error instead.
/// Each of them also wakes the reader of WakeFd().
namespace terminal_signals {

/// Installs the handlers and creates the wake-up pipe; throws
/// std::runtime_error when the pipe cannot be made (nothing is changed then).
void Install();
/// Puts back the handlers that Install found and closes the pipe.
void Uninstall();

/// The end signal noted and not yet acted on; 0 when none.
int Pending();
/// Notes `signal_number` as pending, unless one is already (for a terminal
/// that has gone away, which counts as a hang-up).
void NotePending(int signal_number);
/// True once after each SIGWINCH.
bool TakeResized();
/// True while a SIGWINCH is not yet taken.
bool Resized();

/// The read end of the wake-up pipe: readable after any handled signal.
int WakeFd();
/// Empties the wake-up pipe.
void DrainWake();

/// From now on a handler that ends the process first writes `bytes` to
/// standard output and sets `shell_modes` on standard input (at most 512
/// bytes are kept).
void ArmEmergencyRestore(std::string_view bytes, const termios& shell_modes);
/// The terminal has been given back: the handlers leave it alone.
void DisarmEmergencyRestore();

}  // namespace terminal_signals
}  // namespace citeweld
