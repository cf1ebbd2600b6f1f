#include "console/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/removal_on_signal.h"

namespace citeweld::terminal_signals {
namespace {

// ---- State shared with the handlers (async-signal-safe only). ----

// The first end signal not yet acted on; 0: none.
volatile std::sig_atomic_t g_pending_signal = 0;
// Set by SIGWINCH.
volatile std::sig_atomic_t g_resized = 0;
// 1 while the terminal is in the program's modes and needs restoring.
volatile std::sig_atomic_t g_terminal_taken = 0;
// Self-pipe: the handlers write a byte to wake the poll in ReadKey.
int g_wake_read = -1;
int g_wake_write = -1;
// The terminal modes as the shell had them.
termios g_shell_modes{};
// Bytes that put the terminal back (attributes, colours, cursor, screen),
// computed while the terminal is taken over, for the emergency path.
char g_restore_bytes[512];
std::size_t g_restore_length = 0;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS, SIGTRAP};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
constexpr int kFixedEndSignals[] = {
    SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The end signals: the fixed ones, then the real-time signals (whose range
// is known only at run time).
std::vector<int> EndSignals() {
  std::vector<int> signals(std::begin(kFixedEndSignals), std::end(kFixedEndSignals));
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
#endif
  return signals;
}

struct Saved {
  int signal_number;
  struct sigaction action;
};
// What Install found, for Uninstall.
std::vector<Saved> g_saved;

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Puts the terminal back from a handler: only write(2), tcsetattr.
void EmergencyRestore() {
  if (!g_terminal_taken) return;
  g_terminal_taken = 0;
  WriteAll(STDOUT_FILENO, g_restore_bytes, g_restore_length);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_modes);
}

void WakeUp() {
  if (g_wake_write >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(g_wake_write, &byte, 1);
  }
}

// An end signal: noted for the console to act on. A second one while the
// first is still pending means the program is not listening: the terminal
// is put back here and the process ends.
void OnEndSignal(int signal_number) {
  const int saved_errno = errno;
  if (g_pending_signal != 0) {
    EmergencyRestore();
    RemovePreparedPaths();
    ::_exit(128 + signal_number);
  }
  g_pending_signal = signal_number;
  WakeUp();
  errno = saved_errno;
}

void OnResize(int) {
  const int saved_errno = errno;
  g_resized = 1;
  WakeUp();
  errno = saved_errno;
}

// Crashes: put the terminal back and remove the temporary files, then die
// of the same signal (the handler was installed with SA_RESETHAND, so the
// default action now applies).
void OnCrash(int signal_number) {
  EmergencyRestore();
  RemovePreparedPaths();
  ::raise(signal_number);
}

void Set(int signal_number, const struct sigaction& action) {
  Saved saved{signal_number, {}};
  if (sigaction(signal_number, &action, &saved.action) == 0) g_saved.push_back(saved);
}

}  // namespace

void Install() {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
  }
  g_wake_read = pipe_ends[0];
  g_wake_write = pipe_ends[1];
  g_pending_signal = 0;
  g_resized = 0;
  g_saved.clear();

  const std::vector<int> end_signals = EndSignals();
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int s : end_signals) sigaddset(&action.sa_mask, s);
  sigaddset(&action.sa_mask, SIGWINCH);
  action.sa_flags = SA_RESTART;  // file I/O elsewhere must not fail with EINTR
  action.sa_handler = OnEndSignal;
  for (int s : end_signals) Set(s, action);
  action.sa_handler = OnResize;
  Set(SIGWINCH, action);

  struct sigaction ignore {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  for (int s : kIgnoredSignals) Set(s, ignore);

  struct sigaction crash {};
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  crash.sa_handler = OnCrash;
  for (int s : kCrashSignals) Set(s, crash);
}

void Uninstall() {
  for (auto it = g_saved.rbegin(); it != g_saved.rend(); ++it) {
    sigaction(it->signal_number, &it->action, nullptr);
  }
  g_saved.clear();
  if (g_wake_read >= 0) ::close(g_wake_read);
  if (g_wake_write >= 0) ::close(g_wake_write);
  g_wake_read = g_wake_write = -1;
}

int Pending() { return g_pending_signal; }

void NotePending(int signal_number) {
  if (g_pending_signal == 0) g_pending_signal = signal_number;
}

bool TakeResized() {
  if (g_resized == 0) return false;
  g_resized = 0;
  return true;
}

bool Resized() { return g_resized != 0; }

int WakeFd() { return g_wake_read; }

void DrainWake() {
  char drain[64];
  while (::read(g_wake_read, drain, sizeof drain) > 0) {
  }
}

void ArmEmergencyRestore(std::string_view bytes, const termios& shell_modes) {
  g_shell_modes = shell_modes;
  g_restore_length = std::min(bytes.size(), sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, bytes.data(), g_restore_length);
  g_terminal_taken = 1;
}

void DisarmEmergencyRestore() { g_terminal_taken = 0; }

}  // namespace citeweld::terminal_signals
