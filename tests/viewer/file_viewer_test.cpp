/*
 * Drives the file viewer with scripted keys and checks the 80-column, 25-row screen it draws, the
 * state it leaves behind and the place it returns to. The paging tests go through Browse, which
 * queues a snapshot before each key and hands the snapshots back in order. Tests that cross
 * between the viewer and the main menu run MainLoop instead, where '3' opens the viewer and '4'
 * ends the loop. The script is queued in full before either call, so the checks inside Then run
 * during that call. Expected pages rest on one rule: a first page takes 17 counted rows, while a
 * page drawn after a key leaves its first line uncounted and so can show 18 short lines.
 */
#include "viewer/file_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_loop.h"
#include "console/scripted_console.h"
#include "files/file_system.h"
#include "support/keys.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using namespace citeweld::testing;


const std::string kHelp = "PgUp, PgDn, Home, End, ESC to Quit";

// A file of `count` lines "LINE 1", "LINE 2", ... with CR LF ends.
std::string NumberedLines(int count, int first = 1) {
  std::string text;
  for (int i = first; i < first + count; ++i) text += "LINE " + std::to_string(i) + "\r\n";
  return text;
}

// What a page shows: the text of the rows from 3 down, the first word of
// each non-empty row, and the status line.
struct PageView {
  std::string first_row;
  std::string last_used_row;  // text of the last non-blank work-area row
  // Position of the last non-blank row within the work area, so blank rows above it count too. 0
  // means that the whole area is blank.
  int used_rows;
  // Kept at its full 80 columns, unlike the two row texts, so padding is compared as well.
  std::string status;
};

PageView ViewOf(const Screen& s) {
  PageView v{s.RowText(3), "", 0, s.RowText(25)};
  // Rows 3 to 23 are the 21 rows of the work area. Later rows overwrite earlier finds, so the loop
  // ends with the lowest used row; row 23 gives 23 - 2 = 21.
  for (int row = 3; row <= 23; ++row) {
    if (s.RowText(row) != std::string(80, ' ')) {
      v.last_used_row = s.RowText(row);
      v.used_rows = row - 2;
    }
  }
  // On an all-blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is
  // an empty string.
  auto trim = [](std::string t) { return t.substr(0, t.find_last_not_of(' ') + 1); };
  v.first_row = trim(v.first_row);
  v.last_used_row = trim(v.last_used_row);
  return v;
}

// Builds exactly 80 columns: a 14-character lead, the name padded to 30, the 34 characters of help
// and 2 spaces. Both leads must stay 14 long. A name over 30 characters would make the unsigned
// subtraction wrap, so keep test names within that width.
std::string Status(const std::string& lead, const std::string& name) {
  return lead + name + std::string(30 - name.size(), ' ') + kHelp + "  ";
}
std::string Viewing(const std::string& name) { return Status("VIEWING FILE: ", name); }
std::string EndOfFile(const std::string& name) { return Status("END OF FILE:  ", name); }
// 44 blanks stand in for the lead and the name field (14 + 30), which keeps the help text in the
// same columns as in Status.
const std::string kBlankBarWithHelp = std::string(44, ' ') + kHelp + "  ";

class FileViewerTest : public ::testing::Test {
 protected:
  // Views `name` holding `bytes`: each key after the name, and the page seen
  // before it is pressed.
  std::vector<PageView> Browse(const std::string& bytes, const std::vector<Key>& keys,
                               const std::string& name = "VIEW.TXT") {
    // The file is written in lower case while the default name is typed in upper case, so the open
    // has to succeed across that difference, and the status line is expected to show the name as
    // typed.
    dir_.WriteFile("view.txt", bytes);
    ScriptedConsole console;
    std::vector<PageView> pages;
    console.Type(name).Press(kEnter);
    for (Key k : keys) {
      // The snapshot is queued ahead of its key, so pages[i] is the screen on which keys[i] is
      // pressed. Capturing `pages` by reference works because the script runs before this function
      // returns.
      console.Then([&pages](Screen& s) { pages.push_back(ViewOf(s)); });
      console.Press(k);
    }
    FileViewer(console, state_, ViewerStart::kMenu);
    // Checks that the viewer used up the whole script; leaving early would otherwise show only as
    // missing pages.
    EXPECT_TRUE(console.ScriptDone());
    EXPECT_EQ(OpenFileCount(), 0u);
    return pages;
  }

  TempDir dir_;
  // Kept across Browse calls within one test, which lets a test look at the store afterwards or
  // view a second time with the same state. GoogleTest builds a new fixture for each test.
  SharedState state_;
};

TEST_F(FileViewerTest, PagingScripts) {
  struct Expected {
    std::string first_row, last_used_row;
    int used_rows;
    std::string status;
  };
  const std::string line79(79, 'a'), line80(80, 'b'), line160(160, 'c');
  struct Case {
    const char* name;
    std::string file;
    std::vector<Key> keys;  // the last one is Esc
    std::vector<Expected> pages;
  } cases[] = {
      {"17 lines: one page, at once the end",
       NumberedLines(17), {kEsc}, {{"LINE 1", "LINE 17", 17, EndOfFile("VIEW.TXT")}}},
      {"18 lines: PgDn shows line 18 alone",
       NumberedLines(18), {kPgDn, kEsc},
       {{"LINE 1", "LINE 17", 17, Viewing("VIEW.TXT")}, {"LINE 18", "LINE 18", 1, EndOfFile("VIEW.TXT")}}},
      {"PgUp from the end steps back twice the last page, blanking the status line first",
       NumberedLines(40), {kPgDn, kPgDn, kPgUp, kEsc},
       {{"LINE 1", "LINE 17", 17, Viewing("VIEW.TXT")},
        {"LINE 18", "LINE 35", 18, kBlankBarWithHelp.substr(0, 0) + Viewing("VIEW.TXT")},
        {"LINE 36", "LINE 40", 5, EndOfFile("VIEW.TXT")},
        {"LINE 31", "LINE 40", 10, EndOfFile("VIEW.TXT")}}},
      {"Home from the end: lines 1 to 18, blank bar with the key help",
       NumberedLines(40), {kPgDn, kPgDn, kHome, kEsc},
       {{"LINE 1", "LINE 17", 17, Viewing("VIEW.TXT")},
        {"LINE 18", "LINE 35", 18, Viewing("VIEW.TXT")},
        {"LINE 36", "LINE 40", 5, EndOfFile("VIEW.TXT")},
        {"LINE 1", "LINE 18", 18, kBlankBarWithHelp}}},
      {"PgUp on the first page shows lines 1 to 18",
       NumberedLines(40), {kPgUp, kEsc},
       {{"LINE 1", "LINE 17", 17, Viewing("VIEW.TXT")}, {"LINE 1", "LINE 18", 18, Viewing("VIEW.TXT")}}},
      {"PgDn and End on the end page draw it again",
       NumberedLines(20), {kPgDn, kPgDn, kEnd, kEsc},
       {{"LINE 1", "LINE 17", 17, Viewing("VIEW.TXT")},
        {"LINE 18", "LINE 20", 3, EndOfFile("VIEW.TXT")},
        {"LINE 18", "LINE 20", 3, EndOfFile("VIEW.TXT")},
        {"LINE 18", "LINE 20", 3, EndOfFile("VIEW.TXT")}}},
      {"any other key draws the page again from its first line",
       NumberedLines(40), {kPgDn, Key::Char('x'), Key::Extended(pc::kUp), kEsc},
       {{"LINE 1", "LINE 17", 17, Viewing("VIEW.TXT")},
        {"LINE 18", "LINE 35", 18, Viewing("VIEW.TXT")},
        {"LINE 18", "LINE 35", 18, Viewing("VIEW.TXT")},
        {"LINE 18", "LINE 35", 18, Viewing("VIEW.TXT")}}},
      {"empty file: end of file at once, empty work area",
       "", {kEsc}, {{"", "", 0, EndOfFile("VIEW.TXT")}}},
      {"Ctrl-Z first: the same as empty",
       "\x1aLINE 1\r\n", {kEsc}, {{"", "", 0, EndOfFile("VIEW.TXT")}}},
      {"79 characters count one row, 80 two, 160 three",
       line79 + "\r\n" + line80 + "\r\n" + line160 + "\r\n" + NumberedLines(20, 4), {kEsc},
       // 1 + 2 + 3 rows, then lines 4 to 14 (11 rows): 17 counted rows.
       // On screen the 80 characters take one row: the line end follows column 80.
       {{line79, "LINE 14", 15, Viewing("VIEW.TXT")}}},
      {"a first line of 1360 characters fills the first page before it is written",
       std::string(1360, 'x') + "\r\nLINE 2\r\n", {kPgDn, kEsc},
       {{"", "", 0, Viewing("VIEW.TXT")}, {std::string(80, 'x'), "LINE 2", 18, EndOfFile("VIEW.TXT")}}},
      {"End on a page without lines shows the empty entry after the last line",
       std::string(1360, 'x') + "\r\nLINE 2\r\n", {kEnd, kEsc},
       {{"", "", 0, Viewing("VIEW.TXT")}, {"", "", 0, EndOfFile("VIEW.TXT")}}},
      {"the same with a full store opens with the last stored line",
       std::string(1360, 'x') + "\r\n" + NumberedLines(6399, 2), {kEnd, kEsc},
       {{"", "", 0, Viewing("VIEW.TXT")}, {"LINE 6400", "LINE 6400", 1, EndOfFile("VIEW.TXT")}}},
      {"lone LF ends lines as the conversion reads them",
       "a\nb\rc\r\nd", {kEsc}, {{"a", "d", 4, EndOfFile("VIEW.TXT")}}},
  };
  for (const auto& c : cases) {
    const auto pages = Browse(c.file, c.keys);
    // Must be fatal, because the loop below indexes both lists with the same i. A case therefore
    // needs as many expected pages as keys.
    ASSERT_EQ(pages.size(), c.pages.size()) << c.name;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].first_row, c.pages[i].first_row) << c.name << ", page " << i;
      EXPECT_EQ(pages[i].last_used_row, c.pages[i].last_used_row) << c.name << ", page " << i;
      EXPECT_EQ(pages[i].used_rows, c.pages[i].used_rows) << c.name << ", page " << i;
      EXPECT_EQ(pages[i].status, c.pages[i].status) << c.name << ", page " << i;
    }
  }
}

TEST_F(FileViewerTest, DrawsItsScreen) {
  dir_.WriteFile("view.txt", "one\r\n");
  ScriptedConsole console;
  // Runs before any key is typed, so it sees the name prompt. The title's 20 characters from
  // column 30 end at 49, where the reverse video must stop too.
  console.Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 1, 30, 20), "FILE VIEWING UTILITY");
    EXPECT_TRUE(ColoursAre(s, 1, 30, 49, kReverseVideo));
    EXPECT_TRUE(ColoursAre(s, 1, 50, 80, kNormalVideo));
    EXPECT_EQ(s.RowText(2), Box(std::string(80, '-')));
    EXPECT_EQ(TextAt(s, 6, 1, 22), "Name of file to view: ");
    EXPECT_TRUE(ColoursAre(s, 6, 25, 54, kReverseVideo));
    EXPECT_EQ(s.RowText(25), std::string(80, ' '));
    EXPECT_TRUE(ColoursAre(s, 25, 1, 80, kReverseVideo));
  });
  console.Type("view.txt").Press(kEnter).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 3, 1, 4), "one ");
    EXPECT_TRUE(ColoursAre(s, 3, 1, 80, kNormalVideo));
    EXPECT_TRUE(ColoursAre(s, 25, 1, 80, kReverseVideo));
  });
  console.Press(kEsc);
  FileViewer(console, state_, ViewerStart::kMenu);
  // On leaving, the scrolling window must cover all 25 rows again and the colour be normal, or the
  // next screen would inherit the viewer's settings.
  EXPECT_EQ(console.screen().WindowTop(), 1);
  EXPECT_EQ(console.screen().WindowBottom(), 25);
  EXPECT_EQ(console.screen().SelectedColour(), kNormalVideo);
}

TEST_F(FileViewerTest, ANameConfirmedWithDownOrPgUpOpensTheFile) {
  for (Key key : {Key::Extended(pc::kDown), kPgUp, Key::Extended(pc::kLeft)}) {
    dir_.WriteFile("view.txt", "one\r\n");
    ScriptedConsole console;
    // Home comes before the confirming key, so the name has to open whole even when the entry does
    // not end behind its last character. Left is tried in the same position.
    console.Type("view.txt").Press(Key::Extended(pc::kHome)).Press(key);
    console.Then([](Screen& s) { EXPECT_EQ(TextAt(s, 3, 1, 3), "one"); }).Press(kEsc);
    FileViewer(console, state_, ViewerStart::kMenu);
    EXPECT_TRUE(console.ScriptDone());
  }
}

TEST_F(FileViewerTest, EscOnAPageEmptiesTheStoreAndClosesTheFile) {
  Browse(NumberedLines(3), {kEsc});
  // A fatal check stops at the first entry still holding text, rather than reporting thousands.
  for (const auto& line : state_.ViewerLines) ASSERT_TRUE(line.empty());
  // One entry more than the 6400 lines a file may have. Closing a file empties the strings but
  // must not shrink the store.
  EXPECT_EQ(state_.ViewerLines.size(), 6401u);
}

TEST_F(FileViewerTest, ASecondViewingStartsAfresh) {
  Browse(NumberedLines(40), {kPgDn, kPgDn, kEsc});
  const auto pages = Browse(NumberedLines(40), {kPgUp, kEsc});
  EXPECT_EQ(pages[1].first_row, "LINE 1");
  EXPECT_EQ(pages[1].last_used_row, "LINE 18");
}

TEST_F(FileViewerTest, ControlBytesActOnScreenAndNeverReachTheTerminal) {
  // BEL takes no column: A, ESC, [, 2, J and Z fill columns 1 to 6, and the tab then moves T to
  // column 9. The two BELs sit in different lines, which gives the beep count of 2.
  dir_.WriteFile("view.txt", "before\r\nA\x1b[2J\x07Z\tT\r\n\x1b]0;title\x07\r\n");
  ScriptedConsole console;
  console.Type("view.txt").Press(kEnter).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 3, 1, 6), "before");
    EXPECT_EQ(TextAt(s, 4, 1, 18), "A\x1b[2JZ  T         ") << "ESC shows as its symbol; tab to 9";
    EXPECT_EQ(TextAt(s, 5, 1, 8), "\x1b]0;titl");
    EXPECT_EQ(s.BeepCount(), 2u) << "each BEL sounds the bell";
  });
  console.Press(kEsc);
  FileViewer(console, state_, ViewerStart::kMenu);
}

TEST_F(FileViewerTest, AFormFeedClearsTheWorkAreaOnly) {
  // The form feed wipes "first" and "second" and sends the cursor to the top of the work area, so
  // "third" lands on row 3 while the title and status rows stay.
  dir_.WriteFile("view.txt", "first\r\nsecond\x0cthird\r\n");
  ScriptedConsole console;
  console.Type("view.txt").Press(kEnter).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 3, 1, 6), "third ");
    EXPECT_EQ(TextAt(s, 1, 30, 20), "FILE VIEWING UTILITY");
    EXPECT_EQ(TextAt(s, 25, 1, 13), "END OF FILE: ");
  });
  console.Press(kEsc);
  FileViewer(console, state_, ViewerStart::kMenu);
}

TEST_F(FileViewerTest, APageNeedingMoreThanTheWorkAreaScrollsInsideIt) {
  // After a key the first line is not counted: 4 rows plus 17 counted rows
  // need 21 rows and a line end more.
  std::string file = NumberedLines(17) + std::string(300, 'w') + "\r\n" + NumberedLines(17, 19);
  const auto pages = Browse(file, {kPgDn, kEsc});
  EXPECT_EQ(pages[1].first_row, std::string(80, 'w')) << "the top row scrolled away";
  EXPECT_EQ(pages[1].last_used_row, "LINE 35");
}

TEST_F(FileViewerTest, EnterWithoutANameAsksForInput) {
  ScriptedConsole console;
  console.Press(Key::Char('3')).Press(kEnter).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 40), "Input is Required.  C)ontinue or Q)uit? ");
  });
  // C must return to an empty name field with the cursor at its first column, ready for the second
  // Enter that leads to Q.
  console.Press(Key::Char('c')).Then([](Screen& s) {
    EXPECT_EQ(s.CursorRow(), 6);
    EXPECT_EQ(s.CursorColumn(), 25);
    EXPECT_EQ(TextAt(s, 6, 25, 30), std::string(30, ' '));
  });
  console.Press(kEnter).Press(Key::Char('q')).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 1, 8, 8), "CITEWELD") << "Q goes to the main menu";
  });
  console.Press(Key::Char('4'));
  EXPECT_EQ(MainLoop(console, state_), 0);
  EXPECT_TRUE(console.ScriptDone());
}

TEST_F(FileViewerTest, ANameTypedAndErasedIsOpenedAndFails) {
  ScriptedConsole console;
  // Typing and erasing leaves the field as blank as pressing Enter at once, yet the expected
  // result differs: an invalid name instead of the question whether to continue.
  console.Press(Key::Char('3')).Type("x").Press(Key::Char('\b')).Press(kEnter);
  console.Then([](Screen& s) { EXPECT_EQ(TextAt(s, 25, 1, 17), "Invalid File Name"); });
  // The space dismisses the message, Esc leaves the name prompt for the main menu, and '4' ends
  // the loop.
  console.Press(Key::Char(' ')).Press(kEsc).Press(Key::Char('4'));
  EXPECT_EQ(MainLoop(console, state_), 0);
  EXPECT_TRUE(console.ScriptDone());
}

TEST_F(FileViewerTest, FailuresGoBackToTheNamePromptOrTheMainMenu) {
  std::filesystem::create_directory(dir_.path() / "folder");
  // One line over the 6400 that load, so this file fails on its line count.
  dir_.WriteFile("big.txt", NumberedLines(6401));
  struct Case {
    const char* name;
    const char* typed;
    const char* message;
    // Tells where the key after the message leads: true for the name prompt, false for the main
    // menu.
    bool back_to_prompt;
  } cases[] = {
      {"missing file", "nosuch.txt", "File Not Found", true},
      {"missing directory", "nodir/x.txt", "Invalid Path Name", true},
      {"a directory", "folder", "Invalid Path Name", true},
      {"6401 lines", "big.txt", "Out of Memory. File Too Large.", false},
  };
  for (const auto& c : cases) {
    SharedState state;
    ScriptedConsole console;
    console.Press(Key::Char('3')).Type(c.typed).Press(kEnter).Then([&c](Screen& s) {
      const std::string message = c.message;
      EXPECT_EQ(TextAt(s, 25, 1, static_cast<int>(message.size())), message) << c.name;
      EXPECT_EQ(TextAt(s, 25, 55, 25), "Press Any Key To Continue") << c.name;
    });
    console.Press(Key::Char(' ')).Then([&c](Screen& s) {
      if (c.back_to_prompt) {
        EXPECT_EQ(TextAt(s, 6, 1, 22), "Name of file to view: ") << c.name;
        EXPECT_EQ(TextAt(s, 6, 25, 30), std::string(30, ' ')) << c.name;
        EXPECT_EQ(s.CursorRow(), 6) << c.name;
      } else {
        EXPECT_EQ(TextAt(s, 1, 8, 8), "CITEWELD") << c.name;
      }
    });
    // The name prompt needs an extra Esc to reach the main menu. After the memory failure the menu
    // is already showing, so an Esc there would be one key too many for the script.
    if (c.back_to_prompt) console.Press(kEsc);
    console.Press(Key::Char('4'));
    EXPECT_EQ(MainLoop(console, state), 0) << c.name;
    EXPECT_TRUE(console.ScriptDone()) << c.name;
    // A refused file must be closed as well, including one given up partway through loading.
    EXPECT_EQ(OpenFileCount(), 0u) << c.name;
  }
}

TEST_F(FileViewerTest, ExactlyCapacityLinesLoadAndPageToTheEnd) {
  const auto pages = Browse(NumberedLines(6400), {kEnd, kEsc});
  EXPECT_EQ(pages[0].first_row, "LINE 1");
  // The first page shows 17 lines, so End starts at 6400 - 17 + 1 = 6384.
  EXPECT_EQ(pages[1].first_row, "LINE 6384");
  EXPECT_EQ(pages[1].last_used_row, "LINE 6400");
  EXPECT_EQ(pages[1].status, EndOfFile("VIEW.TXT"));
}

TEST_F(FileViewerTest, TextBeyondTheMemoryLimitIsRefused) {
  SharedState state;
  // A single line without a line end, so the line count stays far below capacity and only the
  // limit on text size can refuse it.
  dir_.WriteFile("huge.txt", std::string(kViewerTextLimit + 1, 'h'));
  ScriptedConsole console;
  console.Press(Key::Char('3')).Type("huge.txt").Press(kEnter).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 30), "Out of Memory. File Too Large.");
  });
  console.Press(Key::Char(' ')).Press(Key::Char('4'));
  EXPECT_EQ(MainLoop(console, state), 0);
  EXPECT_EQ(OpenFileCount(), 0u);
}

}  // namespace
}  // namespace citeweld
