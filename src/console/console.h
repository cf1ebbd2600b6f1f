#pragma once

#include "console/keys.h"
#include "console/screen.h"

namespace citeweld {

/// The text console: the screen model every routine draws into, and the
/// keyboard. A backend shows the model on a real terminal or to a test.
class Console {
 public:
  virtual ~Console() = default;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  /// Waits for the next key (no time limit, no spinning). The terminal is
  /// brought up to date with the screen first.
  virtual Key ReadKey() = 0;

  /// Brings the terminal up to date with the screen now.
  virtual void Refresh() {}

  /// Brings the terminal up to date if it was last refreshed long enough ago.
  /// Cheap enough to call for every line of a conversion: looks at the clock
  /// only now and then.
  virtual void RefreshSoon() {}

  /// The same, looking at the clock on every call: for the start of each
  /// read or write of a buffer, where a look costs nothing next to the work.
  virtual void RefreshIfDue() {}

 protected:
  Screen screen_;
};

}  // namespace citeweld
