/*
 * Checks the one-line field editor by playing key scripts into a scripted console and comparing
 * what the caller gets back: text, exit code, cursor and beeps. EditWith queues the keys, with a
 * look at the screen slipped in before the last one, and then runs FieldEditor. Most behaviour
 * sits in one table whose cases each get a fresh state and console; the later tests drive the
 * console directly to inspect or alter the screen in mid-edit. A script has to be queued in full
 * before FieldEditor is called, since the call returns only when the edit has ended.
 */
#include "ui/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/scripted_console.h"
#include "support/keys.h"
#include "support/screen_text.h"

namespace citeweld {
namespace {

using namespace citeweld::testing;

Key Ext(std::uint8_t code) { return Key::Extended(code); }
// The cast keeps a char above 127 in the range 128 to 255 where char is signed.
Key Ch(char c) { return Key::Char(static_cast<std::uint8_t>(c)); }

std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Ch(c));
  return keys;
}

// The standard library has no + for vectors. In the table, std::vector{kEnter} deduces a vector of
// Key, so it joins directly with what Typed returns.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Outcome {
  std::string text;
  // The way the edit ended, plus 256 once a character or Del was taken: Enter gives 16, or 272
  // after typing. The 256 does not prove that the text differs: Esc after typing gives 268 with
  // the text as passed, and insert mode at width 0 gives 272 with nothing stored. Backspace does
  // not add it, even where it blanks a cell.
  int code;
  // Filling the field leaves the cursor one past it, so five cells from column 25 give 30. A field
  // that reaches column 80 leaves it at 80.
  int cursor_column;
  unsigned beeps;
  // Sampled before the last key because the indicator must be gone once the edit returns, so a
  // later look could not tell whether insert mode was on.
  bool ins_shown_before_last_key;
};

constexpr int kRow = 10;

// Edits `text` at row 10, `column`, with the keys; records what the caller sees.
Outcome EditWith(std::string text, const std::vector<Key>& keys, int column = 25,
                 const std::string& type = "", bool beep = true) {
  SharedState state;
  state.BeepOnFullField = beep;
  ScriptedConsole console;
  bool ins_shown = false;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Steps and keys run in the order queued, so this one sees the screen after all keys but the
    // last. It writes to ins_shown by reference, which stays valid because the script runs inside
    // this function.
    if (i + 1 == keys.size()) {
      console.Then([&ins_shown](Screen& s) { ins_shown = TextAt(s, 24, 60, 3) == "INS"; });
    }
    console.Press(keys[i]);
  }
  // Row 24, where the indicator appears, lies outside this window.
  console.screen().SetWindow(3, 23);
  FieldEditor(console, state, kRow, column, "", text, type);
  // Keys left over mean that an earlier key ended the edit, in which case the other results would
  // belong to a shorter script than the one written.
  EXPECT_TRUE(console.ScriptDone()) << "the edit ended before the last key";
  EXPECT_NE(TextAt(console.screen(), 24, 60, 3), "INS") << "indicator left behind";
  EXPECT_EQ(console.screen().SelectedColour(), kNormalVideo);
  return {text, state.EditExitCode, console.screen().CursorColumn(), console.screen().BeepCount(),
          ins_shown};
}

// GCC 12 at -O3 warns falsely (-Wmaybe-uninitialized) that the strings of
// the last cases may be destroyed unset, on the path where building the
// table throws; the warning stands at the test's closing brace.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST(FieldEditorTest, KeyScripts) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Key> keys;
    Outcome expected;
    // The members from here on have defaults, so a row names them only when it differs; a row that
    // sets beep must also spell out column and type.
    int column = 25;
    std::string type = "";
    bool beep = true;
  };
  // The width of a field is the length of the text passed, so an empty-looking field of five cells
  // needs five blanks.
  const std::string blank5(5, ' ');
  // To trace one row: "hello" typed over five blanks at column 25 is upper-cased cell by cell, and
  // the fifth letter ends the edit with no Enter, giving 271 = 256 + 15, the cursor at 30 and one
  // beep. In insert mode the same field never fills: the last cell is replaced again and again, so
  // "abcdefg" leaves "ABCDG" and the cursor at 29.
  const Case cases[] = {
      // Keys that leave the field at once.
      {"Enter", "ABCDE", {kEnter}, {"ABCDE", 16, 25, 0, false}},
      {"Down", "ABCDE", {Ext(pc::kDown)}, {"ABCDE", 5, 25, 0, false}},
      {"Up", "ABCDE", {Ext(pc::kUp)}, {"ABCDE", 4, 25, 0, false}},
      {"PgDn", "ABCDE", {Ext(pc::kPgDn)}, {"ABCDE", 7, 25, 0, false}},
      {"PgUp", "ABCDE", {Ext(pc::kPgUp)}, {"ABCDE", 6, 25, 0, false}},
      {"Shift+F2 is code 85", "ABCDE", {Ext(pc::kShiftF2)}, {"ABCDE", 14, 25, 0, false}},
      {"Ctrl+End upper-cases to 85", "ABCDE", {Ext(pc::kCtrlEnd)}, {"ABCDE", 14, 25, 0, false}},
      {"Alt+F1 acts as Up", "ABCDE", {Ext(pc::kAltF1)}, {"ABCDE", 4, 25, 0, false}},
      {"Alt+F9 acts as Down", "ABCDE", {Ext(112)}, {"ABCDE", 5, 25, 0, false}},
      {"Ctrl+Left acts as Del", "ABCDE", {Ext(pc::kCtrlLeft), kEnter}, {"BCDE ", 272, 25, 0, false}},
      // Left and Right at and off the edges.
      {"Left on the first cell", "ABCDE", {kLeft}, {"ABCDE", 0, 25, 0, false}},
      {"Left after Right", "ABCDE", {kRight, kLeft, kLeft}, {"ABCDE", 0, 25, 0, false}},
      {"Right onto the last cell ends", "ABCDE", {kRight, kRight, kRight, kRight},
       {"ABCDE", 1, 29, 0, false}},
      {"End stays; Right there ends", "ABCDE", {kEnd, kRight}, {"ABCDE", 1, 29, 0, false}},
      {"End then Enter", "ABCDE", {kEnd, kEnter}, {"ABCDE", 16, 29, 0, false}},
      {"Home", "ABCDE", {kRight, kRight, kHome, kEnter}, {"ABCDE", 16, 25, 0, false}},
      // Typing in overtype.
      {"overtype", "ABCDE", Typed("xy") + std::vector{kEnter}, {"XYCDE", 272, 27, 0, false}},
      {"filling the field ends with a beep", blank5, Typed("hello"), {"HELLO", 271, 30, 1, false}},
      {"no beep when switched off", blank5, Typed("hello"), {"HELLO", 271, 30, 0, false}, 25, "",
       false},
      {"typing on the last cell ends", "ABCDE", std::vector{kEnd} + Typed("z"),
       {"ABCDZ", 271, 30, 1, false}},
      {"a change survives Left on the first cell", "ABCDE", Typed("q") + std::vector{kLeft, kLeft},
       {"QBCDE", 256, 25, 0, false}},
      // Backspace and Del.
      {"Backspace blanks without moving the rest, unchanged marker", "ABCDE",
       {kRight, kRight, kBackspace, kEnter}, {"A CDE", 16, 26, 0, false}},
      {"Backspace on the first cell", "ABCDE", {kBackspace}, {"ABCDE", 0, 25, 0, false}},
      {"Del shifts the rest left", "ABCDE", {kRight, kDel, kEnter}, {"ACDE ", 272, 26, 0, false}},
      {"Del on the last cell blanks it", "ABCDE", {kEnd, kDel, kEnter}, {"ABCD ", 272, 29, 0, false}},
      // Insert mode.
      {"insert pushes the rest right", "ABCDE", std::vector{kIns} + Typed("x") + std::vector{kEnter},
       {"XABCD", 272, 26, 0, true}},
      {"insert on the last cell replaces it, cursor stays", "ABCDE",
       std::vector{kEnd, kIns} + Typed("xyz") + std::vector{kEnter}, {"ABCDZ", 272, 29, 0, true}},
      {"insert never fills the field", blank5, std::vector{kIns} + Typed("abcdefg") + std::vector{kEnter},
       {"ABCDG", 272, 29, 0, true}},
      {"Ins twice is overtype again", "ABCDE", std::vector{kIns, kIns} + Typed("x") + std::vector{kEnter},
       {"XBCDE", 272, 26, 0, false}},
      // Esc.
      {"Esc after typing leaves the text as passed", "ABCDE", Typed("xx") + std::vector{kEsc},
       {"ABCDE", 268, 27, 0, false}},
      {"Esc alone", "ABCDE", {kEsc}, {"ABCDE", 12, 25, 0, false}},
      {"Esc in insert mode removes the indicator", "ABCDE", {kIns, kEsc}, {"ABCDE", 12, 25, 0, true}},
      // Field types, after upper-casing.
      {"digits only", "  ", Typed("a .1") + std::vector{kEnter}, {"1 ", 272, 26, 0, false}, 25, "9"},
      {"type A: letters and 91 to 96", "      ", Typed("1 b[`{") + std::vector{kEnter},
       {"B[`   ", 272, 28, 0, false}, 25, "A"},
      {"any other type: printable ASCII", "    ",
       std::vector{Ch('~'), Ch('\x7f'), Key::Char(0x82), Ch(' '), Ch('a'), kEnter},
       {"~ A ", 272, 28, 0, false}, 25, "!"},
      {"ignored keys make no sound", "ABCDE",
       {Ext(pc::kF1), Ch('\t'), Ch('\x01'), Ch('\n'), Ext(30) /* Alt+A */, kEnter},
       {"ABCDE", 16, 25, 0, false}},
      // Width 0 and fields cut at column 80.
      {"width 0: a character ends at once", "", Typed("x"), {"", 271, 26, 1, false}},
      {"width 0: Right", "", {kRight}, {"", 1, 25, 0, false}},
      {"width 0: Left", "", {kLeft}, {"", 0, 25, 0, false}},
      {"width 0: insert mode takes nothing", "", std::vector{kIns} + Typed("x") + std::vector{kEnter},
       {"", 272, 25, 0, true}},
      {"cut at column 80", "ABCDE", {kEnter}, {"ABC", 16, 78, 0, false}, 78},
      {"cut field fills at column 80", "     ", Typed("xyz"), {"XYZ", 271, 80, 1, false}, 78},
  };
  for (const auto& c : cases) {
    const Outcome got = EditWith(c.text, c.keys, c.column, c.type, c.beep);
    EXPECT_EQ(got.text, c.expected.text) << "case " << c.name;
    EXPECT_EQ(got.code, c.expected.code) << "case " << c.name;
    EXPECT_EQ(got.cursor_column, c.expected.cursor_column) << "case " << c.name;
    EXPECT_EQ(got.beeps, c.expected.beeps) << "case " << c.name;
    EXPECT_EQ(got.ins_shown_before_last_key, c.expected.ins_shown_before_last_key) << "case " << c.name;
  }
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(FieldEditorTest, TheTextIsReadBackFromTheScreen) {
  SharedState state;
  ScriptedConsole console;
  // Column 28 is the fourth cell (25 + 3). The Q reaches the screen without passing through the
  // editor, so it can appear in the result only if the text is taken from the screen when Enter
  // ends the edit.
  console.Type("x").Then([](Screen& s) { s.PutText(kRow, 28, "Q", kReverseVideo); }).Press(kEnter);
  std::string text = "ABCDE";
  FieldEditor(console, state, kRow, 25, "", text, "");
  EXPECT_EQ(text, "XBCQE");
}

TEST(FieldEditorTest, DrawsPromptAndFieldInTheirColours) {
  SharedState state;
  ScriptedConsole console;
  // Runs before the first key, so it sees the field as first drawn. The prompt is 6 characters
  // long and puts the 4-cell field at columns 7 to 10; column 11 shows that the reverse video
  // stops there.
  console.Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, kRow, 1, 12), "Name: AB    ");
    EXPECT_TRUE(ColoursAre(s, kRow, 1, 6, kNormalVideo));
    EXPECT_TRUE(ColoursAre(s, kRow, 7, 10, kReverseVideo));
    EXPECT_TRUE(ColoursAre(s, kRow, 11, 11, kNormalVideo));
    EXPECT_EQ(s.CursorColumn(), 7);
    EXPECT_TRUE(s.CursorVisible());
  });
  console.Press(kEnter);
  std::string text = "AB  ";
  FieldEditor(console, state, kRow, 1, "Name: ", text, "");
  EXPECT_EQ(text, "AB  ");
}

TEST(FieldEditorTest, InsertIndicatorLeavesWindowAndCursorAlone) {
  SharedState state;
  ScriptedConsole console;
  console.screen().MoveCursor(24, 1);
  // Fills row 24 with character 196, the \xC4 expected further down, so that each cell the
  // indicator overwrites can be told from its neighbours.
  console.screen().WriteRepeated(196, 80);
  console.screen().SetWindow(3, 23);
  console.Press({kRight, kIns}).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 24, 60, 3), "INS");
    EXPECT_TRUE(ColoursAre(s, 24, 60, 62, kNormalVideo));
    EXPECT_EQ(s.WindowTop(), 3);
    EXPECT_EQ(s.WindowBottom(), 23);
    EXPECT_EQ(s.CursorRow(), kRow);
    EXPECT_EQ(s.CursorColumn(), 26);
    EXPECT_EQ(s.SelectedColour(), kReverseVideo) << "field colours again for typing";
  });
  // The second Ins blanks columns 60 to 62 and does not bring the line back; columns 59 and 63
  // show that nothing beside them was touched.
  console.Press(kIns).Then([](Screen& s) { EXPECT_EQ(TextAt(s, 24, 59, 5), "\xC4   \xC4"); });
  console.Press(kEnter);
  std::string text = "ABCDE";
  FieldEditor(console, state, kRow, 25, "", text, "");
}

TEST(FieldEditorTest, EveryCallStartsInOvertype) {
  SharedState state;
  ScriptedConsole console;
  // One script serves both calls: the first ends at the first Enter with insert mode still on. Had
  // the mode carried over, x would push A right and give "XA" in place of "XB".
  console.Press({kIns, kEnter}).Type("x").Press(kEnter);
  std::string text = "AB";
  FieldEditor(console, state, kRow, 25, "", text, "");
  FieldEditor(console, state, kRow, 25, "", text, "");
  EXPECT_EQ(text, "XB");
}

}  // namespace
}  // namespace citeweld
