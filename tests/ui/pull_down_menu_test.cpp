/*
 * Drives the pull-down menu with scripted keys and checks the number it returns and the cells it
 * draws. Two builders supply tables with one and three menus; Choose runs a key script for the
 * result alone, while the drawing tests keep the console to inspect its screen during or after the
 * call. A choice is returned as ten times the menu index plus the item number, and Esc as -1. Keys
 * must be queued before the call, since the menu reads them until one of them ends it.
 */
#include "ui/pull_down_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/scripted_console.h"
#include "support/keys.h"
#include "support/screen_text.h"

namespace citeweld {
namespace {

using namespace citeweld::testing;


// Element 0 of each row is the title and the items start at 1, so an item's index is also its
// digit key. The leading blanks count towards widths and highlights. The last row has no title and
// is not a menu.
MenuTable MainMenu() {
  MenuTable t(2);
  t[0][0] = " MAIN MENU";
  t[0][1] = " Input File Parameters";
  t[0][2] = " Begin Processing File";
  t[0][3] = " View File";
  t[0][4] = " Quit";
  return t;
}

// Three menus; two titles begin with F.
MenuTable ThreeMenus() {
  MenuTable t(4);
  t[0][0] = " FILE";
  t[0][1] = " Open";
  t[0][2] = " Close";
  t[1][0] = " EDIT";
  t[1][1] = " Cut";
  t[1][2] = " Copy";
  t[1][3] = " Paste";
  t[2][0] = " FORMAT";
  t[2][1] = " Bold";
  return t;
}

// Each call uses its own console, so no highlight or current menu survives from one script to the
// next.
int Choose(const MenuTable& table, const std::vector<Key>& keys) {
  ScriptedConsole console;
  for (Key k : keys) console.Press(k);
  return PullDownMenu(console, table, 7, 0);
}

// The box is still on the screen after Esc, so it can be read once the call has returned. The
// title covers columns 4 to 13, and the top border opens beneath it with corners at those two
// columns. The width follows the longest item: two borders, three cells for number, dot and blank,
// 22 for the text and one filler make 28.
TEST(PullDownMenuTest, DrawsTheMainMenuBoxToTheCell) {
  ScriptedConsole console;
  console.Press(kEsc);
  PullDownMenu(console, MainMenu(), 7, 0);
  const Screen& s = console.screen();
  EXPECT_EQ(TextAt(s, 4, 4, 10), " MAIN MENU");
  EXPECT_EQ(TextAt(s, 5, 1, 28), Box("[--}        {--------------]"));
  EXPECT_EQ(TextAt(s, 6, 1, 28), Box("|1.  Input File Parameters |"));
  EXPECT_EQ(TextAt(s, 7, 1, 28), Box("|2.  Begin Processing File |"));
  EXPECT_EQ(TextAt(s, 8, 1, 28), Box("|3.  View File             |"));
  EXPECT_EQ(TextAt(s, 9, 1, 28), Box("|4.  Quit                  |"));
  EXPECT_EQ(TextAt(s, 10, 1, 28), Box("{--------------------------}"));
  EXPECT_EQ(TextAt(s, 11, 1, 28), std::string(28, ' '));
}

TEST(PullDownMenuTest, HighlightsTitleAndFirstItemExactly) {
  ScriptedConsole console;
  // Checked while the menu is waiting for a key. The highlight covers three cells for the number
  // and 22 of text, columns 2 to 26, and stops short of the filler in 27.
  console.Then([](Screen& s) {
    EXPECT_TRUE(ColoursAre(s, 4, 4, 13, kReverseVideo)) << "title reversed while the menu runs";
    EXPECT_TRUE(ColoursAre(s, 4, 14, 14, kNormalVideo));
    EXPECT_TRUE(ColoursAre(s, 6, 2, 26, kReverseVideo)) << "number, dot, blank and text";
    EXPECT_TRUE(ColoursAre(s, 6, 27, 27, kNormalVideo)) << "filler blanks stay normal";
    EXPECT_TRUE(ColoursAre(s, 7, 2, 26, kNormalVideo));
  });
  console.Press(kEsc);
  EXPECT_EQ(PullDownMenu(console, MainMenu(), 7, 0), -1);
  EXPECT_EQ(console.screen().SelectedColour(), kNormalVideo);
}

// Ignored keys are followed by Enter, so the result shows that the highlight did not move. Ctrl-J
// stands between two Downs: taken as Enter it would give 2, ignored it gives 3. With a single
// menu, Right and Left come back to the same menu but reset the highlight to item 1.
TEST(PullDownMenuTest, MainMenuKeyScripts) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int result;
  } cases[] = {
      {"Enter chooses item 1", {kEnter}, 1},
      {"Down then Enter", {kDown, kEnter}, 2},
      {"Down from Quit wraps to item 1", {kDown, kDown, kDown, kDown, kEnter}, 1},
      {"Up from item 1 wraps to Quit", {kUp, kEnter}, 4},
      {"digit chooses at once", {Key::Char('3')}, 3},
      {"digit 4 quits", {Key::Char('4')}, 4},
      {"digits 5 to 9 and 0 are ignored",
       {Key::Char('5'), Key::Char('9'), Key::Char('0'), kEnter}, 1},
      {"letters other than M are ignored", {kDown, Key::Char('x'), Key::Char('q'), kEnter}, 2},
      {"M pulls the menu down again at item 1", {kDown, kDown, Key::Char('M'), kEnter}, 1},
      {"m counts as M", {kDown, Key::Char('m'), kEnter}, 1},
      {"Right and Left go back to item 1", {kDown, kRight, kDown, kLeft, kEnter}, 1},
      {"Home, End, PgUp, PgDn, F1 are ignored",
       {kDown, Key::Extended(pc::kHome), Key::Extended(pc::kEnd), Key::Extended(pc::kPgUp),
        Key::Extended(pc::kPgDn), Key::Extended(pc::kF1), kEnter},
       2},
      {"Ctrl-J (10) is not Enter", {kDown, Key::Char(10), kDown, kEnter}, 3},
      {"Esc leaves", {kDown, kEsc}, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Choose(MainMenu(), c.keys), c.result) << "case " << c.name;
  }
}

TEST(PullDownMenuTest, MovingTheHighlightRestoresTheOldItem) {
  ScriptedConsole console;
  // Up from item 1 wraps to item 4. Its highlight ends at column 9 because it is as long as the
  // item's own text, not as wide as the box.
  console.Press(kUp).Then([](Screen& s) {
    EXPECT_TRUE(ColoursAre(s, 6, 2, 26, kNormalVideo));
    EXPECT_TRUE(ColoursAre(s, 9, 2, 9, kReverseVideo)) << "4. Quit";
    EXPECT_TRUE(ColoursAre(s, 9, 10, 27, kNormalVideo));
  });
  console.Press(kEsc);
  PullDownMenu(console, MainMenu(), 7, 0);
}

TEST(PullDownMenuTest, ADigitChoiceLeavesNormalColours) {
  ScriptedConsole console;
  console.Press(Key::Char('2'));
  EXPECT_EQ(PullDownMenu(console, MainMenu(), 7, 0), 2);
  EXPECT_EQ(console.screen().SelectedColour(), kNormalVideo);
  // The chosen item remains highlighted on the screen although the colour selected for later
  // output is normal again.
  EXPECT_TRUE(ColoursAre(console.screen(), 7, 2, 26, kReverseVideo));
}

// Results show the numbering: item 3 of menu 1 is 1 * 10 + 3 = 13, and item 1 of menu 2 is 21. A
// letter search may first match the current menu, so one F stays on FILE, but a repeated F goes on
// past it to FORMAT and then wraps.
TEST(PullDownMenuTest, SeveralMenus) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int result;
  } cases[] = {
      {"item 3 of menu 1 is 13", {kRight, kDown, kDown, kEnter}, 13},
      {"digit in menu 1", {kRight, Key::Char('2')}, 12},
      {"Right from the last menu wraps to menu 0", {kRight, kRight, kRight, kEnter}, 1},
      {"Left from menu 0 wraps to the last", {kLeft, kEnter}, 21},
      {"first f finds FILE", {Key::Char('f'), kEnter}, 1},
      {"second F goes on to FORMAT", {Key::Char('F'), Key::Char('F'), kEnter}, 21},
      {"third F wraps round to FILE", {Key::Char('F'), Key::Char('F'), Key::Char('F'), kEnter}, 1},
      {"E then F finds FORMAT after EDIT", {Key::Char('E'), Key::Char('F'), kEnter}, 21},
      {"Right then F: search starts at the current menu's letter",
       {kRight, Key::Char('F'), kEnter}, 21},
      {"digit beyond the menu's items is ignored", {Key::Char('3'), kEnter}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Choose(ThreeMenus(), c.keys), c.result) << "case " << c.name;
  }
}

TEST(PullDownMenuTest, BoxOfALaterMenuSitsUnderItsTitle) {
  ScriptedConsole console;
  // Right redraws the menu bar and box for menu 1 before Esc ends the call, leaving both to be
  // checked afterwards.
  console.Press({kRight, kEsc});
  PullDownMenu(console, ThreeMenus(), 7, 0);
  const Screen& s = console.screen();
  // " EDIT" starts at column 9; its box column is 4, widest item 6 (" Paste").
  EXPECT_EQ(TextAt(s, 4, 4, 17), " FILE EDIT FORMAT");
  // The box starts at column 3 and is 12 wide, so it ends at 14; the gap's corners at 9 and 13
  // match the first and last cells of the title.
  EXPECT_EQ(TextAt(s, 5, 3, 12), Box("[-----}   {]"));
  EXPECT_EQ(TextAt(s, 8, 3, 12), Box("|3.  Paste |"));
  EXPECT_EQ(TextAt(s, 9, 3, 12), Box("{----------}"));
  EXPECT_TRUE(ColoursAre(s, 4, 9, 13, kReverseVideo));
  EXPECT_TRUE(ColoursAre(s, 4, 4, 8, kNormalVideo)) << "the previous title is redrawn normal";
}

TEST(PullDownMenuTest, AMenuWithoutItemsPullsDownNoBox) {
  MenuTable t = ThreeMenus();
  t[1][1] = "";
  ScriptedConsole console;
  // Down, Up and the digit have no item to act on and must not end the menu, so the callback after
  // them still runs.
  console.Press({kRight, kDown, kUp, Key::Char('1')});
  console.Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 5, 1, 12), Box("[--}   {---]")) << "menu 0's box stays; nothing new drawn";
  });
  console.Press(kEnter);
  // The empty menu keeps item number 1, hence 1 * 10 + 1 = 11; a caller must be ready for a choice
  // that has no item behind it.
  EXPECT_EQ(PullDownMenu(console, t, 7, 0), 11) << "Enter gives item 1 of the empty menu";
}

// No key is scripted: with no titled menu to show, the call has to return -1 by itself.
TEST(PullDownMenuTest, ATableWithoutTitlesGivesEsc) {
  ScriptedConsole console;
  EXPECT_EQ(PullDownMenu(console, MenuTable(1), 7, 0), -1);
}

}  // namespace
}  // namespace citeweld
