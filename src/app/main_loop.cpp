#include "app/main_loop.h"

#include <new>

#include "app/main_screen.h"
#include "processing/begin_processing.h"
#include "errors/error_trap.h"
#include "files/file_system.h"
#include "files/file_wait.h"
#include "screen/resume.h"
#include "params/parameter_form.h"
#include "viewer/file_viewer.h"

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
  // While a file is opened, read or written, what a step has drawn reaches
  // the terminal before the file can keep the program waiting, the counters
  // keep showing, and Ctrl-C and the end signals act (the console throws
  // Interrupted out of its refresh).
  const ScopedFileWaitHook keep_screen_current([&console](FileWait why) {
    if (why == FileWait::kTransfer) {
      console.RefreshIfDue();
    } else {
      console.Refresh();
    }
  });
  ResumePoint next = ResumePoint::kMainLoop;
  for (;;) {
    try {
      const ResumePoint here = next;
      next = ResumePoint::kMainLoop;
      switch (here) {
        case ResumePoint::kMainLoop:
          switch (MainScreen(console, state)) {
            case 1: ParameterForm(console, state, FormStart::kMenu); break;
            case 2: BeginProcessing(console, state); break;
            case 3: FileViewer(console, state, ViewerStart::kMenu); break;
            case 4: return Quit(console);
            default: break;  // Esc: the main screen again
          }
          break;
        case ResumePoint::kInputFileReentry:
          ParameterForm(console, state, FormStart::kInputFileReentry);
          break;
        case ResumePoint::kPromptRedrawReentry:
          ParameterForm(console, state, FormStart::kPromptRedrawReentry);
          break;
        case ResumePoint::kViewerPrompt:
          FileViewer(console, state, ViewerStart::kNamePrompt);
          break;
      }
    } catch (const Failure& failure) {
      next = ErrorTrap(console, state, failure.ErrorNumber, failure.Place);
    } catch (const std::bad_alloc&) {
      next = ErrorTrap(console, state, error_number::kOutOfMemory, ErrorPlace::kElsewhere);
    } catch (const AbandonOperation&) {
      next = ResumePoint::kMainLoop;
    }
  }
}

}  // namespace citeweld
