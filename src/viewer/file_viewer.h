#pragma once

#include <cstddef>

#include "screen/shared_state.h"
#include "console/console.h"

namespace citeweld {

/// Where the file viewer begins.
enum class ViewerStart {
  kMenu,        // draws the viewer's screen
  kNamePrompt,  // asks for the name again (after a failed load)
};

/// Most text the viewer holds: a file whose lines need more is refused with
/// error 7 instead of exhausting memory.
inline constexpr std::size_t kViewerTextLimit = std::size_t{64} << 20;

/// The "FILE VIEWING UTILITY": asks for a file name, loads the whole file
/// into ViewerLines and pages through it with PgUp, PgDn, Home and End until
/// Esc. Every byte is shown through the screen, never sent raw.
void FileViewer(Console& console, SharedState& state, ViewerStart start);

}  // namespace citeweld
