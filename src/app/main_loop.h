#pragma once

#include "screen/shared_state.h"
#include "console/console.h"

namespace citeweld {

/// The program's spine: the main screen, the chosen action, and again,
/// until Quit. Failures are reported by the ErrorTrap and work continues at
/// its resume point. Returns the exit status (0 after Quit).
int MainLoop(Console& console, SharedState& state);

}  // namespace citeweld
