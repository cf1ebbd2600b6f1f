#pragma once

#include "screen/shared_state.h"
#include "console/console.h"

namespace citeweld {

/// Shows the menu titles of `table` on row 4, pulls down a boxed list of
/// numbered items under the current title and lets the user choose with the
/// cursor keys, item digits, title letters and Enter, or leave with Esc.
/// Returns the menu index times 10 plus the item number, or -1 for Esc.
/// Expects a cleared screen with the whole screen as text window. Leaves the
/// normal colours selected.
int PullDownMenu(Console& console, const MenuTable& table, int foreground, int background);

}  // namespace citeweld
