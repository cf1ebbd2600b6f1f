#pragma once

#include <array>
#include <cstdint>

#include "console/wide_curses.h"

namespace citeweld {

/// How PC colour attributes (background * 16 + foreground) show on the
/// terminal: as colour pairs on a terminal with 16 or 8 colours, as reverse
/// video and bold on one without.
class TerminalColours {
 public:
  /// The curses attributes and colour pair of one PC colour attribute.
  struct Look {
    attr_t attributes = A_NORMAL;
    short pair = 0;
  };

  /// Starts colour on the terminal if it has any. After newterm.
  void Prepare();
  /// Allocates colour pairs as they are first needed.
  Look LookOf(std::uint8_t colour);

 private:
  enum class Mode { kNone, kEight, kSixteen };
  short PairFor(int foreground, int background);

  Mode mode_ = Mode::kNone;
  std::array<short, 256> pairs_{};  // by background * 16 + foreground; 0: none yet
  short next_pair_ = 1;
};

}  // namespace citeweld
