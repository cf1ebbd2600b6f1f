#pragma once

#include <array>
#include <cstdint>

#include "console/wide_curses.h"

namespace citeweld {

/// What the terminal shows for each code page 437 byte: the Unicode
/// character in a UTF-8 locale; elsewhere the line-drawing set for box
/// characters, the character itself if the locale's character set has it,
/// or "?". Never a control byte.
class TerminalGlyphs {
 public:
  /// Builds the table for the current locale. After newterm.
  void Prepare();

  wchar_t Char(std::uint8_t glyph) const { return chars_[glyph]; }
  /// A_ALTCHARSET for a line-drawing stand-in, else A_NORMAL.
  attr_t Attributes(std::uint8_t glyph) const { return attributes_[glyph]; }

 private:
  std::array<wchar_t, 256> chars_{};
  std::array<attr_t, 256> attributes_{};
};

}  // namespace citeweld
