#pragma once

#include <string>

#include "console/screen.h"

namespace citeweld::testing {

/// A byte string of code page 437 box and rule characters, written with
/// readable stand-ins: '-' 196, '|' 179, '[' 218, ']' 191, '{' 192, '}' 217.
inline std::string Box(std::string text) {
  for (char& c : text) {
    switch (c) {
      case '-': c = static_cast<char>(196); break;
      case '|': c = static_cast<char>(179); break;
      case '[': c = static_cast<char>(218); break;
      case ']': c = static_cast<char>(191); break;
      case '{': c = static_cast<char>(192); break;
      case '}': c = static_cast<char>(217); break;
      default: break;
    }
  }
  return text;
}

/// Text of row `row` from `column`, `length` cells.
inline std::string TextAt(const Screen& s, int row, int column, int length) {
  return s.RowText(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
}

/// True when every cell of row `row`, columns from..to, has colour `colour`.
inline bool ColoursAre(const Screen& s, int row, int from, int to, std::uint8_t colour) {
  for (int c = from; c <= to; ++c) {
    if (s.ColourAt(row, c) != colour) return false;
  }
  return true;
}

}  // namespace citeweld::testing
