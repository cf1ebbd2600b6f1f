#pragma once

#include <csignal>
#include <span>
#include <string>

namespace citeweld {

/// The files that must not outlive an interrupted program (temporary
/// outputs, the copy of standard input and its directory), kept where a
/// signal handler can remove them with async-signal-safe calls only.

/// Prepares `path` for removal on a signal (a directory when `directory`);
/// returns its slot, or -1 when no slot is free or the path does not fit.
int PrepareRemoval(const std::string& path, bool directory);
/// Takes a path out of the list again (after it was removed or renamed).
void ForgetRemoval(int slot);
/// Removes every prepared path, files first, then directories. For signal
/// handlers: async-signal-safe.
void RemovePreparedPaths() noexcept;

/// Every catchable signal whose default action ends the process without a
/// crash, for the handlers that remove the prepared paths.
std::span<const int> EndSignals();

/// Holds the end signals back for its lifetime, so that no handler finds a
/// file created but not yet prepared for removal, or renamed but still listed.
class EndSignalsBlocked {
 public:
  EndSignalsBlocked();
  ~EndSignalsBlocked();
  EndSignalsBlocked(const EndSignalsBlocked&) = delete;
  EndSignalsBlocked& operator=(const EndSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace citeweld
