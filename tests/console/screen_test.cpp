/*
 * Checks the in-memory text screen: 25 rows of 80 cells with a colour each, a cursor, a selected
 * colour and a window of rows that scrolls and clears apart from the rest. The tests move the
 * cursor, write text or control bytes, then read cells back through RowText, GlyphAt and ColourAt.
 * Rows and columns count from 1, but the strings from RowText count from 0, so column 50 is found
 * at offset 49. A full row leaves the cursor on column 80, and the wrap waits for the next
 * character.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace citeweld {
namespace {

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(ScreenTest, StartsBlankInNormalVideoWithTheWholeScreenAsWindow) {
  Screen s;
  EXPECT_EQ(s.RowText(1), Blanks(80));
  EXPECT_EQ(s.ColourAt(25, 80), kNormalVideo);
  EXPECT_EQ(s.WindowTop(), 1);
  EXPECT_EQ(s.WindowBottom(), 25);
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorColumn(), 1);
}

TEST(ScreenTest, WritesAtTheCursorInTheSelectedColours) {
  Screen s;
  s.MoveCursor(4, 50);
  s.SetReverseVideo();
  s.Write("READY");
  EXPECT_EQ(s.RowText(4).substr(49, 5), "READY");
  EXPECT_EQ(s.ColourAt(4, 50), kReverseVideo);
  // Five characters from column 50 fill columns 50 to 54, so column 55 is the first cell still in
  // the old colours and the place where the cursor stops.
  EXPECT_EQ(s.ColourAt(4, 54), kReverseVideo);
  EXPECT_EQ(s.ColourAt(4, 55), kNormalVideo);
  EXPECT_EQ(s.CursorColumn(), 55);
}

TEST(ScreenTest, WrapHappensOnlyWhenTheNextCharacterIsWritten) {
  Screen s;
  s.MoveCursor(3, 79);
  s.Write("ab");
  EXPECT_EQ(s.CursorRow(), 3) << "no move after column 80 until the next character";
  EXPECT_EQ(s.CursorColumn(), 80);
  s.Write("c");
  EXPECT_EQ(s.GlyphAt(3, 80), 'b');
  EXPECT_EQ(s.GlyphAt(4, 1), 'c');
  EXPECT_EQ(s.CursorColumn(), 2);
}

TEST(ScreenTest, LineEndAfterColumn80LeavesNoEmptyRow) {
  Screen s;
  s.MoveCursor(3, 1);
  // The 80 characters fill row 3 and leave a wrap waiting. The line end must use up that wrap;
  // doing both would put the y on row 5.
  s.WriteLine(std::string(80, 'x'));
  s.Write("y");
  EXPECT_EQ(s.GlyphAt(4, 1), 'y');
  EXPECT_EQ(s.GlyphAt(5, 1), ' ');
}

TEST(ScreenTest, EightyBlanksOnTheLastRowDoNotScroll) {
  Screen s;
  s.MoveCursor(24, 1);
  s.Write("keep");
  // Setting the window also moves the cursor to its top-left, so the 80 blanks start at column 1
  // of row 25.
  s.SetWindow(25, 25);
  s.SetReverseVideo();
  s.Write(Blanks(80));
  EXPECT_EQ(s.RowText(24).substr(0, 4), "keep");
  EXPECT_EQ(s.ColourAt(25, 80), kReverseVideo) << "the bottom-right cell is written";
}

TEST(ScreenTest, LineEndOnTheWindowsLastRowScrollsOnlyTheWindow) {
  Screen s;
  s.MoveCursor(2, 1);
  s.Write("heading");
  s.MoveCursor(24, 1);
  s.Write("rule");
  s.SetWindow(3, 23);
  // Writes a to u into rows 3 to 23. The first 20 line ends step down; the one after u scrolls,
  // which puts b on row 3 and u on row 22.
  for (int i = 0; i < 21; ++i) s.WriteLine(std::string(1, static_cast<char>('a' + i)));
  // 21 line ends in a 21-row window: the first line has scrolled out.
  EXPECT_EQ(s.GlyphAt(3, 1), 'b');
  EXPECT_EQ(s.GlyphAt(22, 1), 'u');
  EXPECT_EQ(s.GlyphAt(23, 1), ' ');
  EXPECT_EQ(s.RowText(2).substr(0, 7), "heading");
  EXPECT_EQ(s.RowText(24).substr(0, 4), "rule");
  EXPECT_EQ(s.CursorRow(), 23);
}

TEST(ScreenTest, TextRunningPastTheLastRowOfTheWindowScrollsIt) {
  Screen s;
  s.SetWindow(3, 4);
  s.MoveCursor(4, 80);
  // The x fills the window's last cell without scrolling. The y then forces the wrap, the window
  // moves up by one, and x is found on row 3.
  s.Write("xy");
  EXPECT_EQ(s.GlyphAt(3, 80), 'x');
  EXPECT_EQ(s.GlyphAt(4, 1), 'y');
  EXPECT_EQ(s.GlyphAt(5, 1), ' ');
}

TEST(ScreenTest, SettingTheWindowMovesTheCursorAndClearingUsesTheSelectedColours) {
  Screen s;
  s.MoveCursor(10, 10);
  s.Write("outside");
  s.SetWindow(3, 5);
  EXPECT_EQ(s.CursorRow(), 3);
  EXPECT_EQ(s.CursorColumn(), 1);
  s.SetReverseVideo();
  // Moves off the corner first, so that the cursor checks below prove that ClearWindow itself
  // sends it back.
  s.MoveCursor(4, 7);
  s.ClearWindow();
  EXPECT_EQ(s.ColourAt(3, 1), kReverseVideo);
  EXPECT_EQ(s.ColourAt(5, 80), kReverseVideo);
  EXPECT_EQ(s.ColourAt(6, 1), kNormalVideo);
  EXPECT_EQ(s.RowText(10).substr(9, 7), "outside");
  EXPECT_EQ(s.CursorRow(), 3);
  EXPECT_EQ(s.CursorColumn(), 1);
}

// How the control bytes act when written.
struct ControlCase {
  const char* name;
  // A std::string, as one case holds a NUL byte and has to give its length.
  std::string bytes;
  std::string row3;      // first 20 columns of row 3 afterwards
  int row, column;       // cursor afterwards
  unsigned beeps;
};

// In the tab cases, ab leaves the cursor on column 3 and the tab moves it to 9. After 12345678 it
// is already on 9, so the tab goes on to 17 and the x leaves it on 18.
TEST(ScreenTest, ControlBytesAct) {
  const ControlCase cases[] = {
      {"bell sounds and takes no cell", "a\ab", "ab", 3, 3, 1},
      {"tab to column 9", "ab\tc", "ab      c", 3, 10, 0},
      {"tab from a tab stop moves a whole stop", "12345678\tx", "12345678        x", 3, 18, 0},
      {"line feed to column 1 of the next row", "ab\ncd", "ab", 4, 3, 0},
      {"carriage return to column 1 of the next row", "ab\rcd", "ab", 4, 3, 0},
      {"11 goes to the window's top-left", "abc\x0bZ", "Zbc", 3, 2, 0},
      {"12 clears the window", "abc\x0cZ", "Z", 3, 2, 0},
      {"28 right, 29 left", "ab\x1c" "c\x1d\x1d" "X", "abXc", 3, 4, 0},
      {"30 up stays on the window's first row", "a\x1e" "b", "ab", 3, 3, 0},
      {"31 down", "a\x1f" "b", "a", 4, 3, 0},
      {"other control bytes show as symbols", std::string("\x01\x1b\x7f\x00", 4),
       std::string("\x01\x1b\x7f\x00", 4), 3, 5, 0},
  };
  for (const auto& c : cases) {
    Screen s;
    // A window that starts below row 1 shows that bytes 11, 12 and 30 go by the window's top and
    // not the screen's.
    s.SetWindow(3, 23);
    s.Write(c.bytes);
    // Pads with blanks to 20 columns. A row3 longer than 20 would make this unsigned subtraction
    // wrap to a huge count.
    std::string expected = c.row3 + std::string(20 - c.row3.size(), ' ');
    EXPECT_EQ(s.RowText(3).substr(0, 20), expected) << "case " << c.name;
    EXPECT_EQ(s.CursorRow(), c.row) << "case " << c.name;
    EXPECT_EQ(s.CursorColumn(), c.column) << "case " << c.name;
    EXPECT_EQ(s.BeepCount(), c.beeps) << "case " << c.name;
  }
}

TEST(ScreenTest, TabAtTheEndOfTheRowFillsItAndWrapsLater) {
  Screen s;
  s.MoveCursor(3, 78);
  // Tab stops are 8 columns apart, so the one after 78 would be 81. The tab blanks columns 78 to
  // 80 and leaves the wrap to the z.
  s.Write("\tz");
  EXPECT_EQ(s.RowText(3).substr(77, 3), "   ");
  EXPECT_EQ(s.GlyphAt(4, 1), 'z');
}

TEST(ScreenTest, CursorMovesStayInsideTheWindowAndTheRow) {
  Screen s;
  s.SetWindow(3, 4);
  s.MoveCursor(4, 80);
  s.Write("\x1c\x1f");  // right at column 80, down on the last row
  EXPECT_EQ(s.CursorRow(), 4);
  EXPECT_EQ(s.CursorColumn(), 80);
  s.MoveCursor(3, 1);
  // Left at column 1 and up on the window's first row are held in the same way, without going back
  // to the row above.
  s.Write("\x1d\x1e");
  EXPECT_EQ(s.CursorRow(), 3);
  EXPECT_EQ(s.CursorColumn(), 1);
}

TEST(ScreenTest, PutTextLeavesCursorWindowAndColoursAlone) {
  Screen s;
  s.SetWindow(3, 23);
  s.MoveCursor(10, 30);
  s.SetReverseVideo();
  // Row 24 lies outside the window of rows 3 to 23: PutText takes screen positions and brings its
  // own colour.
  s.PutText(24, 60, "INS", kNormalVideo);
  EXPECT_EQ(s.RowText(24).substr(59, 3), "INS");
  EXPECT_EQ(s.ColourAt(24, 60), kNormalVideo);
  EXPECT_EQ(s.CursorRow(), 10);
  EXPECT_EQ(s.CursorColumn(), 30);
  EXPECT_EQ(s.SelectedColour(), kReverseVideo);
  EXPECT_EQ(s.WindowTop(), 3);
  s.PutText(1, 79, "abcd", kNormalVideo);  // cut at column 80
  EXPECT_EQ(s.RowText(1).substr(78, 2), "ab");
}

}  // namespace
}  // namespace citeweld
