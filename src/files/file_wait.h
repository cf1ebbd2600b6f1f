#pragma once

#include <functional>

namespace citeweld {

/// Why the file layer calls the wait hook.
enum class FileWait {
  kOpening,   // a file is about to be opened or replaced
  kTransfer,  // a read or write of one buffer is about to start
  kBlocked,   // a read or write waits for its pipe or device; repeated about
              // every 50 ms, and at once after a signal, until it can go on.
              // Also before a transfer of a regular file whose last one was
              // slow (a network drive), since that one may stall as well
};

/// Called by the file layer before work that may take a while and while it
/// waits, so that the layers above can keep the screen current and act on
/// signals. It may throw, which abandons the file operation. The file layer
/// knows nothing of what it does.
using FileWaitHook = std::function<void(FileWait)>;

/// Installs a hook for its own lifetime; the one before comes back after.
class ScopedFileWaitHook {
 public:
  explicit ScopedFileWaitHook(FileWaitHook hook);
  ~ScopedFileWaitHook();
  ScopedFileWaitHook(const ScopedFileWaitHook&) = delete;
  ScopedFileWaitHook& operator=(const ScopedFileWaitHook&) = delete;

 private:
  FileWaitHook previous_;
};

/// Calls the installed hook, if any.
void CallFileWaitHook(FileWait why);

/// Returns once `fd` is ready for `events` (POLLIN or POLLOUT) or has hung
/// up, calling the hook with kBlocked while it waits. Never spins: between
/// two calls of the hook it sleeps in poll(2), and without a hook it sleeps
/// until the file is ready. With a `give_up_fd`, fails with error 57 as soon
/// as that descriptor becomes readable.
void WaitUntilReady(int fd, short events, int give_up_fd = -1);

}  // namespace citeweld
