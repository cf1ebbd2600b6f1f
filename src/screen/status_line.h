#pragma once

#include <string_view>

#include "screen/shared_state.h"
#include "console/console.h"

namespace citeweld {

/// The rule character, code page 437 196 (─).
inline constexpr std::uint8_t kRule = 196;

/// Draws a screen's heading: rows 1 to 23 cleared, `title` at row 1, `column`
/// in reverse video, a rule across row 2, and the status line as an empty
/// reverse bar. Leaves normal colours and the text window row 25.
void DrawHeading(Screen& screen, int column, std::string_view title);

/// Writes 80 reverse blanks over row 25 from column 1; the colours stay
/// reverse video.
void ClearStatusLine(Screen& screen);

/// Writes "Press Any Key To Continue" at row 25, column 55 in reverse video
/// and waits for one key, which it drops. Leaves reverse video selected.
void WaitForAnyKey(Console& console);

/// Asks "Input is Required.  C)ontinue or Q)uit?" on the status line. Returns
/// for C, with the status line cleared, the text window rows 3 to 23 and
/// normal colours. For Q it closes every open file and abandons the current
/// operation for the top of MainLoop (throws AbandonOperation).
void ContinueOrQuitPrompt(Console& console, SharedState& state);

/// Shows a message that must be acknowledged: text window row 25, reverse
/// video, the message at column 1 (after clearing the row when `clear_first`),
/// WaitForAnyKey, status line cleared, normal colours, text window rows 3 to 23.
void AcknowledgeStatusMessage(Console& console, std::string_view message, bool clear_first);

}  // namespace citeweld
