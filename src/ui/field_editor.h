#pragma once

#include <string>

#include "screen/shared_state.h"
#include "console/console.h"

namespace citeweld {

/// Exit codes of FieldEditor (before the +256 that marks a changed text).
namespace edit_exit {
inline constexpr int kLeftEdge = 0;    // Left or Backspace on the first cell
inline constexpr int kRightEdge = 1;   // Right onto or on the last cell
inline constexpr int kUp = 4;
inline constexpr int kDown = 5;
inline constexpr int kPgUp = 6;
inline constexpr int kPgDn = 7;
inline constexpr int kEsc = 12;
inline constexpr int kShiftF2 = 14;    // extended key 85
inline constexpr int kFieldFull = 15;  // typed into the last cell in overtype
inline constexpr int kEnter = 16;
inline constexpr int kChanged = 256;
}  // namespace edit_exit

/// Lets the user edit `text` in place as a field of its width at (row,
/// column + length of prompt), in reverse video, overtype or insert. Every
/// key is upper-cased first. The text lives in the screen cells while it is
/// edited and is read back from them when a key leaves the field (except Esc,
/// which leaves `text` as it was). Sets state.EditExitCode to the key's base
/// code plus 256 when something was typed or deleted. `FieldType` "9" accepts
/// digits, "A" codes 65 to 122, anything else every printable character.
void FieldEditor(Console& console, SharedState& state, int row, int column,
                 const std::string& prompt, std::string& text, const std::string& FieldType);

}  // namespace citeweld
