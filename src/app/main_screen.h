#pragma once

#include "screen/shared_state.h"
#include "console/console.h"

namespace citeweld {

/// Draws the main screen (title, version line, rules, the status line with
/// the file names and the readiness message) and runs the main menu.
/// Returns the menu's result; leaves normal colours and the text window
/// rows 4 to 23.
int MainScreen(Console& console, SharedState& state);

}  // namespace citeweld
