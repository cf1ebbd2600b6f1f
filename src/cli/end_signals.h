#pragma once

namespace citeweld {

/// While alive: the end signals (files/removal_on_signal.h) remove the
/// prepared paths, erase a progress line shown on standard error and end
/// the program with status 128 + N; SIGXFSZ is ignored, so that a file-size
/// limit is a full disk. A signal ignored at start stays ignored (nohup, a
/// background job). A failure that nothing catches (std::terminate) removes
/// the prepared paths too. The previous dispositions come back when it goes.
class SignalCleanup {
 public:
  SignalCleanup();
  ~SignalCleanup();
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;

  /// Tells the handler whether a progress line stands on standard error.
  static void ProgressShown(bool shown);
};

}  // namespace citeweld
