/*
 * Draws screen headings and the status line on row 25, and holds the prompts that wait there for a
 * key. The functions switch window and colours for their own output, so callers depend on the
 * state each one ends in: the two prompts that return to a form restore rows 3 to 23 and normal
 * video, while DrawHeading leaves the window on row 25.
 */
#include "screen/status_line.h"

#include "files/file_system.h"
#include "screen/resume.h"

namespace citeweld {

void ClearStatusLine(Screen& screen) {
  screen.SetReverseVideo();
  screen.MoveCursor(25, 1);
  screen.WriteRepeated(' ', 80);
}

void DrawHeading(Screen& s, int column, std::string_view title) {
  s.SetNormalVideo();
  s.SetWindow(1, 23);
  s.ClearWindow();
  s.MoveCursor(1, column);
  s.SetReverseVideo();
  s.Write(title);
  s.SetNormalVideo();
  s.MoveCursor(2, 1);
  s.WriteRepeated(kRule, 80);
  s.SetWindow(25, 25);
  ClearStatusLine(s);
  s.SetNormalVideo();
}

void WaitForAnyKey(Console& console) {
  Screen& s = console.screen();
  s.MoveCursor(25, 55);
  s.SetReverseVideo();
  s.Write("Press Any Key To Continue");
  console.ReadKey();
}

void ContinueOrQuitPrompt(Console& console, SharedState& state) {
  Screen& s = console.screen();
  s.SetWindow(25, 25);
  s.SetReverseVideo();
  for (;;) {
    s.MoveCursor(25, 1);
    s.Write("Input is Required.  C)ontinue or Q)uit?");
    state.AnswerKey.clear();
    const Key key = console.ReadKey();
    state.AnswerKey = key.extended ? std::string{'\0', static_cast<char>(key.code)}
                                   : std::string(1, static_cast<char>(key.code));
    // An extended key counts as 0, so one whose code happens to equal the letter C or Q is not
    // taken for an answer; other keys ask again.
    const std::uint8_t answer = key.extended ? 0 : UpperCaseByte(key.code);
    if (answer == 'C') {
      ClearStatusLine(s);
      s.SetWindow(3, 23);
      s.SetNormalVideo();
      return;
    }
    if (answer == 'Q') {
      CloseEveryOpenFile();
      s.SetNormalVideo();
      throw AbandonOperation{};
    }
  }
}

void AcknowledgeStatusMessage(Console& console, std::string_view message, bool clear_first) {
  Screen& s = console.screen();
  s.SetWindow(25, 25);
  s.SetReverseVideo();
  if (clear_first) ClearStatusLine(s);
  s.MoveCursor(25, 1);
  s.Write(message);
  WaitForAnyKey(console);
  ClearStatusLine(s);
  s.SetNormalVideo();
  s.SetWindow(3, 23);
}

}  // namespace citeweld
