#include "cli/end_signals.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <vector>

#include "conversion/convert_progress.h"
#include "files/removal_on_signal.h"

namespace citeweld {
namespace {

volatile std::sig_atomic_t g_progress_shown = 0;

struct Saved {
  int signal_number;
  struct sigaction action;
};
std::vector<Saved> g_previous;

std::terminate_handler g_previous_terminate = nullptr;

void CleanUp() {
  RemovePreparedPaths();
  if (g_progress_shown) {
    constexpr char kErase[] = "\r\033[K";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kErase, sizeof kErase - 1);
  }
}

void OnEndSignal(int signal_number) {
  CleanUp();
  ::_exit(128 + signal_number);
}

// A failure nothing catches ends the program as before, but leaves no
// temporary file or copy of standard input behind.
[[noreturn]] void OnTerminate() {
  CleanUp();
  std::abort();
}

// Gives `signal_number` its action, unless it is ignored already: a signal
// ignored at start (under nohup, in a background job) stays ignored.
void Set(int signal_number, const struct sigaction& action) {
  Saved saved{signal_number, {}};
  if (::sigaction(signal_number, nullptr, &saved.action) != 0) return;
  if (!(saved.action.sa_flags & SA_SIGINFO) && saved.action.sa_handler == SIG_IGN) return;
  if (::sigaction(signal_number, &action, nullptr) == 0) g_previous.push_back(saved);
}

}  // namespace

SignalCleanup::SignalCleanup() {
  SetProgressShownHook(&SignalCleanup::ProgressShown);
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : EndSignals()) sigaddset(&action.sa_mask, signal_number);
  for (const int signal_number : EndSignals()) Set(signal_number, action);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  Set(SIGXFSZ, ignore);
  g_previous_terminate = std::set_terminate(OnTerminate);
}

SignalCleanup::~SignalCleanup() {
  SetProgressShownHook(nullptr);
  for (auto it = g_previous.rbegin(); it != g_previous.rend(); ++it) {
    ::sigaction(it->signal_number, &it->action, nullptr);
  }
  g_previous.clear();
  g_progress_shown = 0;
  std::set_terminate(g_previous_terminate);
}

void SignalCleanup::ProgressShown(bool shown) { g_progress_shown = shown ? 1 : 0; }

}  // namespace citeweld
