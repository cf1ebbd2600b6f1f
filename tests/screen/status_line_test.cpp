/*
 * Drives the two bottom-row prompts with keys queued beforehand on a scripted console, then
 * inspects the screen the console holds. One prompt takes a single key of either kind. The other
 * keeps reading until it gets C or Q in either case, and reports Q by throwing AbandonOperation
 * rather than by a return value. The tests therefore catch that exception themselves and count the
 * keys that were read.
 */
#include "screen/status_line.h"

#include <gtest/gtest.h>

#include "console/scripted_console.h"
#include "files/file_system.h"
#include "screen/resume.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using testing::ColoursAre;
using testing::TextAt;

TEST(WaitForAnyKeyTest, ShowsThePromptAndConsumesOneWholeKey) {
  ScriptedConsole console;
  console.Press({Key::Extended(pc::kDown), Key::Char('x')});
  console.screen().SetWindow(25, 25);
  WaitForAnyKey(console);
  const Screen& s = console.screen();
  EXPECT_EQ(TextAt(s, 25, 55, 25), "Press Any Key To Continue");
  // The prompt is 25 characters long, so starting at column 55 it ends at column 79, which leaves
  // the last cell of the row out of the check.
  EXPECT_TRUE(ColoursAre(s, 25, 55, 79, kReverseVideo));
  EXPECT_EQ(s.SelectedColour(), kReverseVideo);
  EXPECT_EQ(console.ReadKey(), Key::Char('x')) << "an extended key is one key";
}

TEST(ContinueOrQuitPromptTest, AnswersAndOtherKeys) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    bool quits;
    // In the last case x, Up, Enter and Alt+C are each read and passed over, so the c is the fifth
    // key.
    int keys_read;
  } cases[] = {
      {"C continues", {Key::Char('C')}, false, 1},
      {"c continues", {Key::Char('c')}, false, 1},
      {"Q quits", {Key::Char('Q')}, true, 1},
      {"q quits", {Key::Char('q')}, true, 1},
      {"other keys ask again",
       {Key::Char('x'), Key::Extended(pc::kUp), Key::Char(ascii::kEnter),
        Key::Extended(46) /* Alt+C */, Key::Char('c')},
       false, 5},
  };
  for (const auto& c : cases) {
    SharedState state;
    ScriptedConsole console;
    for (Key k : c.keys) console.Press(k);
    // Row 25 starts as reverse-video blanks, so text left behind after C would show in the
    // blank-row check.
    console.screen().SetReverseVideo();
    console.screen().MoveCursor(25, 1);
    console.screen().WriteRepeated(' ', 80);
    bool quit = false;
    try {
      ContinueOrQuitPrompt(console, state);
    } catch (const AbandonOperation&) {
      quit = true;
    }
    const Screen& s = console.screen();
    EXPECT_EQ(quit, c.quits) << "case " << c.name;
    EXPECT_EQ(console.KeysRead(), c.keys_read) << "case " << c.name;
    EXPECT_EQ(s.SelectedColour(), kNormalVideo) << "case " << c.name;
    EXPECT_TRUE(ColoursAre(s, 25, 1, 80, kReverseVideo)) << "case " << c.name;
    if (!c.quits) {
      EXPECT_EQ(s.RowText(25), std::string(80, ' ')) << "case " << c.name;
      EXPECT_EQ(s.WindowTop(), 3) << "case " << c.name;
      EXPECT_EQ(s.WindowBottom(), 23) << "case " << c.name;
    } else {
      EXPECT_EQ(TextAt(s, 25, 1, 40), "Input is Required.  C)ontinue or Q)uit? ") << "case " << c.name;
    }
  }
}

TEST(ContinueOrQuitPromptTest, QuitClosesEveryOpenFile) {
  testing::TempDir dir;
  dir.WriteFile("in.txt", "x");
  SharedState state;
  ScriptedConsole console{Key::Char('q')};
  // The file is still in scope when the count is checked, so only the prompt can have closed it.
  InputFile in = InputFile::Open("IN.TXT");
  EXPECT_THROW(ContinueOrQuitPrompt(console, state), AbandonOperation);
  EXPECT_EQ(OpenFileCount(), 0u);
  EXPECT_EQ(state.AnswerKey, "q");
}

}  // namespace
}  // namespace citeweld
