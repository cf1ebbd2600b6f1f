#include "app/main_loop.h"

#include "app/main_screen.h"
#include "errors/file_system.h"
#include "errors/resume.h"

namespace citeweld {
namespace {

// Quit: a cleared screen in normal colours, every file closed.
int Quit(Console& console) {
  Screen& s = console.screen();
  s.SetWindow(1, 25);
  s.SetNormalVideo();
  s.ClearWindow();
  CloseEveryOpenFile();
  console.Refresh();
  return 0;
}

}  // namespace

int MainLoop(Console& console, SharedState& state) {
  for (;;) {
    try {
      switch (MainScreen(console, state)) {
        case 4:
          return Quit(console);
        default:
          break;  // items 1 to 3 and Esc lead back to the main screen
      }
    } catch (const AbandonOperation&) {
      // the answer Q: back to the top of the loop
    }
  }
}

}  // namespace citeweld
