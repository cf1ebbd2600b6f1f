/*
 * Runs the main screen and the main loop on scripted keys and compares what they leave on the
 * console's screen: text by row and column, colours and the text window. Each test builds its own
 * state and script, and the script has to end with a key that makes the call return, Esc for
 * MainScreen and 4 for MainLoop.
 */
#include "app/main_screen.h"

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "console/scripted_console.h"
#include "support/keys.h"
#include "support/screen_text.h"

namespace citeweld {
namespace {

using namespace citeweld::testing;


// Parameters as a completed form leaves them.
void EnterParameters(SharedState& state) {
  auto& p = state.Parameters;
  // Names are padded to 30 cells: 8 + 22 here and 7 + 23 below.
  p.InputFileName = "DATA.TXT" + std::string(22, ' ');
  p.OutputFileName = "OUT.CSV" + std::string(23, ' ');
  p.LabelList = {"TI  ", "AU  "};
}

TEST(MainScreenTest, AfterStartUp) {
  SharedState state;
  ScriptedConsole console{kEsc};
  EXPECT_EQ(MainScreen(console, state), -1);
  const Screen& s = console.screen();
  EXPECT_EQ(TextAt(s, 1, 1, 80),
            "       CITEWELD - REFORMAT DATABASE CITATIONS INTO ASCII DELIMITED FORMAT       ");
  EXPECT_EQ(TextAt(s, 2, 22, 11), "Version 1.0");
  EXPECT_EQ(TextAt(s, 2, 1, 21), std::string(21, ' '));
  EXPECT_EQ(s.RowText(3), Box(std::string(80, '-')));
  EXPECT_EQ(s.RowText(24), Box(std::string(80, '-')));
  // 52 blanks, 26 letters and 2 blanks fill the 80 cells, so the message begins at column 53.
  EXPECT_EQ(s.RowText(25), std::string(52, ' ') + "NO FILE PARAMETERS ENTERED" + "  ");
  EXPECT_TRUE(ColoursAre(s, 25, 1, 80, kReverseVideo));
  EXPECT_TRUE(ColoursAre(s, 1, 1, 80, kNormalVideo));
  EXPECT_EQ(TextAt(s, 4, 14, 67), std::string(67, ' ')) << "no readiness message on row 4";
  // The window leaves the heading rows 1 to 3 and the bottom rows 24 and 25 outside.
  EXPECT_EQ(s.WindowTop(), 4);
  EXPECT_EQ(s.WindowBottom(), 23);
  EXPECT_EQ(s.SelectedColour(), kNormalVideo);
}

TEST(MainScreenTest, ReadyAndFinishedStates) {
  for (bool finished : {false, true}) {
    SharedState state;
    EnterParameters(state);
    state.Parameters.ProcessingFinished = finished;
    ScriptedConsole console{kEsc};
    MainScreen(console, state);
    const Screen& s = console.screen();
    EXPECT_EQ(s.RowText(25), "FILE IN: DATA.TXT                       FILE OUT: OUT.CSV                       ");
    EXPECT_TRUE(ColoursAre(s, 25, 1, 80, kReverseVideo));
    const std::string message = finished ? "PROCESSING FINISHED" : "READY TO BEGIN PROCESSING";
    // Last column of the message, which starts at 50: 19 characters end at 68, 25 at 74. The
    // reverse colours must stop exactly there.
    const int end = 49 + static_cast<int>(message.size());
    EXPECT_EQ(TextAt(s, 4, 50, static_cast<int>(message.size())), message);
    EXPECT_TRUE(ColoursAre(s, 4, 50, end, kReverseVideo)) << message;
    EXPECT_TRUE(ColoursAre(s, 4, end + 1, 80, kNormalVideo)) << message;
  }
}

TEST(MainScreenTest, ALastLabelBeginningWithABlankMeansNoParameters) {
  SharedState state;
  EnterParameters(state);
  // Only the last label differs from a completed form, so it alone brings the message back.
  state.Parameters.LabelList = {"TI  ", " AU "};
  ScriptedConsole console{kEsc};
  MainScreen(console, state);
  EXPECT_EQ(TextAt(console.screen(), 25, 53, 26), "NO FILE PARAMETERS ENTERED");
}

TEST(MainLoopTest, QuitClearsTheScreenInNormalColours) {
  SharedState state;
  ScriptedConsole console{Key::Char('4')};
  EXPECT_EQ(MainLoop(console, state), 0);
  const Screen& s = console.screen();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(s.RowText(row), std::string(80, ' ')) << "row " << row;
    EXPECT_TRUE(ColoursAre(s, row, 1, 80, kNormalVideo)) << "row " << row;
  }
}

TEST(MainLoopTest, EscRedrawsTheMainScreenAndChangesNothing) {
  SharedState state;
  // Each Esc must use up one key without ending the loop; only the third key quits, hence the
  // count of 3.
  ScriptedConsole console{kEsc, kEsc, Key::Char('4')};
  EXPECT_EQ(MainLoop(console, state), 0);
  EXPECT_EQ(console.KeysRead(), 3);
}

}  // namespace
}  // namespace citeweld
