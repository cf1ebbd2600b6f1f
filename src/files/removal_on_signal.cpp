/*
 * Keeps a fixed table of paths that a signal handler can walk without allocating or locking. A
 * slot's kind is stored after its path and tested before it, so a handler meets either a free slot
 * or a complete path.
 */
#include "files/removal_on_signal.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace citeweld {
namespace {

constexpr int kSlots = 4;
struct RemovalSlot {
  char path[PATH_MAX];
  volatile std::sig_atomic_t kind;  // 0: free, 1: a file, 2: a directory
};
RemovalSlot g_removals[kSlots];

constexpr int kEndSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,
                               SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};

}  // namespace

int PrepareRemoval(const std::string& path, bool directory) {
  // The terminating NUL needs a byte as well, so a path of exactly PATH_MAX is refused.
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    RemovalSlot& slot = g_removals[i];
    if (slot.kind != 0) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    // Stops the compiler from moving the copy past the store to kind.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.kind = directory ? 2 : 1;
    return i;
  }
  return -1;
}

void ForgetRemoval(int slot) {
  if (slot >= 0 && slot < kSlots) g_removals[slot].kind = 0;
}

void RemovePreparedPaths() noexcept {
  // Files go first because rmdir fails on a directory that still holds one.
  for (int kind = 1; kind <= 2; ++kind) {
    for (RemovalSlot& slot : g_removals) {
      if (slot.kind != kind) continue;
      if (kind == 1) {
        ::unlink(slot.path);
      } else {
        ::rmdir(slot.path);
      }
    }
  }
}

std::span<const int> EndSignals() { return kEndSignals; }

EndSignalsBlocked::EndSignalsBlocked() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kEndSignals) sigaddset(&set, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

// Restoring the saved mask keeps blocked whatever was blocked before, so these objects can nest.
EndSignalsBlocked::~EndSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace citeweld
