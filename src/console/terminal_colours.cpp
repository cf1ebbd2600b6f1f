#include "console/terminal_colours.h"

namespace citeweld {
namespace {

// PC colour numbers (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey; 8-15 bright) as curses colour numbers.
short CursesColour(int pc_colour) {
  static constexpr short kDark[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return static_cast<short>(kDark[pc_colour & 7] + ((pc_colour & 8) != 0 ? 8 : 0));
}

}  // namespace

void TerminalColours::Prepare() {
  mode_ = Mode::kNone;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS > 16) {
      mode_ = Mode::kSixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS > 8) {
      mode_ = Mode::kEight;
    }
  }
}

TerminalColours::Look TerminalColours::LookOf(std::uint8_t colour) {
  const int foreground = colour & 15;
  const int background = colour >> 4;
  Look look;
  switch (mode_) {
    case Mode::kSixteen:
      look.pair = PairFor(foreground, background);
      break;
    case Mode::kEight:
      look.pair = PairFor(foreground & 7, background & 7);
      if (foreground >= 8) look.attributes |= A_BOLD;
      break;
    case Mode::kNone:
      // Light backgrounds become reverse video, bright foregrounds bold.
      if (background == 7 || background >= 9) look.attributes |= A_REVERSE;
      if (foreground >= 8) look.attributes |= A_BOLD;
      break;
  }
  return look;
}

short TerminalColours::PairFor(int foreground, int background) {
  short& pair = pairs_[static_cast<std::size_t>(background * 16 + foreground)];
  if (pair != 0) return pair;
  if (next_pair_ < COLOR_PAIRS && next_pair_ < 0x7FFF) {
    init_pair(next_pair_, CursesColour(foreground), CursesColour(background));
    pair = next_pair_++;
    return pair;
  }
  // Out of pairs (a terminal with very few): keep at least the background.
  for (int f = 0; f < 16; ++f) {
    const short other = pairs_[static_cast<std::size_t>(background * 16 + f)];
    if (other != 0) return other;
  }
  return 1;
}

}  // namespace citeweld
