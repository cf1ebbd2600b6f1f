/*
 * Drives ParameterForm with scripted keystrokes and compares the cursor, the screen cells, the
 * stored parameters and the failures with fixed expectations. The form tests queue keys and checks
 * on a ScriptedConsole first; these take effect while the form, or MainLoop around it, reads
 * input, so a check sees the screen as it stands at that point of the script. Results are then
 * read from the ConversionParameters inside SharedState, and ScriptDone tells whether the whole
 * script was consumed. The last two tests call MakeWorkFileName and NumberFromEntry directly.
 */
#include "params/parameter_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_loop.h"
#include "console/scripted_console.h"
#include "files/failure.h"
#include "files/file_system.h"
#include "screen/resume.h"
#include "support/keys.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using namespace citeweld::testing;


// A key script that also checks where the next edit takes place.
class Script {
 public:
  // Keeps a reference, so the console must outlive the script. Each call queues its step on the
  // console at once and returns the Script, which allows chaining even on a temporary, as in
  // Script(console_).Press(kEsc).
  explicit Script(ScriptedConsole& console) : console_(console) {}
  // Types text, then presses the key.
  Script& Fill(const std::string& text, Key key = kEnter) {
    console_.Type(text).Press(key);
    return *this;
  }
  // Types text that fills its field, which moves on by itself.
  Script& FillWhole(const std::string& text) {
    console_.Type(text);
    return *this;
  }
  Script& Press(Key key) {
    console_.Press(key);
    return *this;
  }
  // The next key is read by the field at (row, column).
  Script& ExpectField(int row, int column, std::string where) {
    // Captures copies because the check runs while the form is reading, after this function has
    // returned.
    console_.Then([row, column, where](Screen& s) {
      EXPECT_EQ(s.CursorRow(), row) << where;
      EXPECT_EQ(s.CursorColumn(), column) << where;
    });
    return *this;
  }

 private:
  ScriptedConsole& console_;
};

class ParameterFormTest : public ::testing::Test {
 protected:
  // The form checks the input file when its name is entered, so the name typed in most scripts
  // needs a real file behind it.
  void SetUp() override { dir_.WriteFile("data.txt", "PMID- 1\r\n"); }

  // Runs the form from the menu; true when it returned (not abandoned by Q).
  bool RunForm(FormStart start = FormStart::kMenu) {
    try {
      ParameterForm(console_, state_, start);
    } catch (const AbandonOperation&) {
      // Q leaves the form by an exception, so the check for leftover script steps is skipped on
      // this path.
      return false;
    }
    EXPECT_TRUE(console_.ScriptDone()) << "the form ended before the script";
    return true;
  }

  // The whole form for two fields TI and AU.
  void FillTwoFields(Script& script) {
    // Every text here is shorter than its field, so each needs Enter to move on. The Enter after
    // the last label completes the form.
    script.Fill("data.txt").Fill("out.csv").Fill("2").Fill("4").Fill("7").Fill("TI").Fill("AU");
  }

  TempDir dir_;
  SharedState state_;
  ScriptedConsole console_;
  // An alias into state_, so a test can preset values before the run and read what the form stored
  // after it.
  ConversionParameters& p_ = state_.Parameters;
};

TEST_F(ParameterFormTest, DrawsTheFormToTheCell) {
  Script(console_).Press(kEsc);
  // File names are held padded with blanks to 30 characters. The preset name has to appear in its
  // entry without being typed.
  p_.InputFileName = "A.TXT" + std::string(25, ' ');
  RunForm();
  const Screen& s = console_.screen();
  EXPECT_EQ(TextAt(s, 1, 28, 23), "REFORMATTING PARAMETERS");
  EXPECT_TRUE(ColoursAre(s, 1, 28, 50, kReverseVideo));
  EXPECT_TRUE(ColoursAre(s, 1, 51, 80, kNormalVideo));
  EXPECT_EQ(s.RowText(2), Box(std::string(80, '-')));
  const char* prompts[] = {"Name of input file: ", "Name of output file: ", "Number of fields: ",
                           "Field Label Length: ", "Beginning Data Column: "};
  for (int k = 0; k < 5; ++k) {
    // Entries stand on every other row: k from 0 to 4 gives rows 6, 8, 10, 12 and 14.
    const int row = 6 + 2 * k;
    const std::string prompt = prompts[k];
    EXPECT_EQ(TextAt(s, row, 1, static_cast<int>(prompt.size())), prompt);
    EXPECT_TRUE(ColoursAre(s, row, 1, 24, kNormalVideo)) << row;
    // The two names have 30 cells, columns 25 to 54, and the three numbers have two, columns 25
    // and 26. The change of colour after the last cell is what pins the width.
    const int width = k < 2 ? 30 : 2;
    EXPECT_TRUE(ColoursAre(s, row, 25, 24 + width, kReverseVideo)) << row;
    EXPECT_TRUE(ColoursAre(s, row, 25 + width, 80, kNormalVideo)) << row;
  }
  EXPECT_EQ(TextAt(s, 6, 25, 30), "A.TXT" + std::string(25, ' '));
  EXPECT_EQ(s.RowText(25), std::string(80, ' '));
  EXPECT_TRUE(ColoursAre(s, 25, 1, 80, kReverseVideo));
}

// Checks the cursor before each fill, so a wrong order of entries is reported where it happens and
// not just as wrong values at the end.
TEST_F(ParameterFormTest, CompletingTheFormBuildsTheDerivedValues) {
  Script script(console_);
  script.Fill("data.txt").ExpectField(8, 25, "output").Fill("out.csv").ExpectField(10, 25, "count");
  script.Fill("2").ExpectField(12, 25, "length").Fill("4").ExpectField(14, 25, "column").Fill("7");
  script.ExpectField(18, 11, "label 0").Fill("TI").ExpectField(19, 11, "label 1").Fill("au");
  // Set beforehand so that the later check proves that completing the form clears it.
  p_.ProcessingFinished = true;
  ASSERT_TRUE(RunForm());
  EXPECT_EQ(p_.InputFileName, "DATA.TXT" + std::string(22, ' '));
  EXPECT_EQ(p_.OutputFileName, "OUT.CSV" + std::string(23, ' '));
  // This is the index of the last field, counted from 0, so two fields give 1.
  EXPECT_EQ(p_.LastFieldIndex, 1);
  EXPECT_EQ(p_.LabelLength, 4);
  EXPECT_EQ(p_.DataColumn, 7);
  // Labels are stored in capitals and padded to the label length: "au" with length 4 becomes "AU
  // ".
  EXPECT_EQ(p_.LabelList, (std::vector<std::string>{"TI  ", "AU  "}));
  EXPECT_EQ(p_.FieldValues.size(), 2u);
  // Each label is preceded by a blank and keeps its padding, so with length 4 the labels start at
  // offsets 1 and 6. Three more blanks follow the last one, which makes 13 characters.
  EXPECT_EQ(p_.PackedLabels, " TI   AU     ");
  EXPECT_EQ(p_.WorkFileName, "DATA.TMP");
  EXPECT_FALSE(p_.ProcessingFinished);
  // The input check must close what it opened.
  EXPECT_EQ(OpenFileCount(), 0u);
  const Screen& s = console_.screen();
  EXPECT_EQ(s.RowText(16), "ENTER FIELD LABELS:" + Box(std::string(61, '-')));
  // The prompt takes columns 1 to 10 and the label its four cells from 11 to 14.
  EXPECT_EQ(TextAt(s, 18, 1, 14), "Field 1:  TI  ");
  EXPECT_TRUE(ColoursAre(s, 18, 1, 10, kNormalVideo));
  EXPECT_TRUE(ColoursAre(s, 18, 11, 14, kReverseVideo));
  EXPECT_EQ(TextAt(s, 19, 1, 14), "Field 2:  AU  ");
}

// Labels fill rows 18 to 22 and then go on in a new group to the right. Counted from 0, label i
// stands on row 18 + i % 5 and, with label length 3, in column 11 + 15 * (i / 5): label 9 is at
// (22, 26), label 10 at (18, 41).
TEST_F(ParameterFormTest, LabelGroupsAndTheirUpMoves) {
  Script script(console_);
  // "12" fills its two cells and moves on without Enter; an Enter here would be read by the label
  // length entry.
  script.Fill("data.txt").Fill("out.csv").FillWhole("12").Fill("3").Fill("7");
  for (int i = 0; i < 5; ++i) script.Fill("L" + std::to_string(i));
  script.ExpectField(18, 26, "label 5 in the second group (3 + 12 columns on)").Press(kUp);
  // Down returns to label 5, so the fills that follow start there again.
  script.ExpectField(22, 11, "label 4 at the foot of the first group").Press(kDown);
  for (int i = 5; i < 10; ++i) script.Fill("M" + std::to_string(i));
  script.ExpectField(18, 41, "label 10 in the third group").Press(kUp);
  script.ExpectField(22, 26, "label 9 at the foot of the second group").Press(kEsc);
  RunForm();
  const Screen& s = console_.screen();
  // The prompt starts ten columns before the label cells, at 16 for the group whose cells start at
  // 26. A field number of two digits uses up one of the two blanks after the colon, which keeps
  // the cells aligned.
  EXPECT_EQ(TextAt(s, 18, 16, 13), "Field 6:  M5 ");
  EXPECT_EQ(TextAt(s, 18, 31, 13), "Field 11:    ");
  EXPECT_EQ(TextAt(s, 19, 31, 13), "Field 12:    ");
}

// Walks through the entries in order and tries the keys that leave an entry or stay in it. After
// each Up that goes back, a Down returns without retyping, which works because the earlier text is
// still in the entry.
TEST_F(ParameterFormTest, BackAndStayPerEntry) {
  Script script(console_);
  script.Press(kUp).ExpectField(6, 25, "Up on the input file stays");
  script.Fill("data.txt").ExpectField(8, 25, "output");
  script.Press(kUp).ExpectField(6, 25, "Up on the output file goes back");
  script.Press(kDown).ExpectField(8, 25, "Down on the input file goes on");
  // The name is typed but not yet left. Staying puts the cursor back on the first cell and keeps
  // the text, so the later Down passes without a question about missing input.
  script.Fill("out.csv", Key::Extended(pc::kPgUp)).ExpectField(8, 25, "PgUp stays");
  script.Press(Key::Extended(pc::kPgDn)).ExpectField(8, 25, "PgDn stays");
  script.Press(kLeft).ExpectField(8, 25, "Left on the first cell stays");
  script.Press(Key::Extended(pc::kEnd)).Press(Key::Extended(pc::kRight));
  script.ExpectField(8, 25, "Right at the end stays");
  script.Press(kDown).ExpectField(10, 25, "count").Press(kUp).ExpectField(8, 25, "Up on the count");
  script.Press(kDown).Fill("2").ExpectField(12, 25, "length");
  script.Press(kUp).ExpectField(10, 25, "Up on the length").Press(kDown);
  script.Fill("4").ExpectField(14, 25, "column");
  script.Press(kUp).ExpectField(12, 25, "Up on the column").Press(kDown);
  script.Fill("7").ExpectField(18, 11, "label 0");
  script.Press(kUp).ExpectField(14, 25, "Up on label 0").Press(kDown);
  script.Fill("TI").ExpectField(19, 11, "label 1");
  script.Press(kUp).ExpectField(18, 11, "Up on label 1").Press(kDown);
  script.Press(Key::Extended(pc::kPgDn)).ExpectField(19, 11, "PgDn on a label stays");
  script.Press(kEsc);
  // Esc is a normal return, unlike Q, so true is expected although the form was not completed.
  ASSERT_TRUE(RunForm());
  EXPECT_EQ(p_.LabelList[0], "TI  ") << "texts left earlier are stored";
  EXPECT_TRUE(p_.PackedLabels.empty()) << "only finishing builds PackedLabels";
}

// Round number entry answers that many entries with Enter and presses Esc in the next one: 0 is
// the input file, 4 the data column, 6 the second label.
TEST_F(ParameterFormTest, EscInEveryEntryReturnsAtOnce) {
  for (int entry = 0; entry < 7; ++entry) {
    // New state and console for each round, so no text from the previous round can stand in an
    // entry.
    SharedState state;
    ScriptedConsole console;
    const std::string fills[] = {"data.txt", "out.csv", "2", "4", "7", "TI"};
    for (int k = 0; k < entry; ++k) console.Type(fills[k]).Press(kEnter);
    console.Press(kEsc);
    ParameterForm(console, state, FormStart::kMenu);
    EXPECT_TRUE(console.ScriptDone()) << "entry " << entry;
  }
}

TEST_F(ParameterFormTest, RequiredInput) {
  Script script(console_);
  script.Press(kEnter);  // blank input name
  console_.Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 40), "Input is Required.  C)ontinue or Q)uit? ");
  });
  // The 'x' is ignored and the question stays open. The answer is accepted in either case: 'c'
  // here, 'C' further down.
  script.Press(Key::Char('x')).Press(Key::Char('c')).ExpectField(6, 25, "C edits the same entry");
  script.Fill(" x", kDown);  // a first blank counts as empty, text further right or not
  script.Press(Key::Char('C')).Press(Key::Extended(pc::kHome)).Fill("data.txt");
  // The output name is still blank, so Enter asks again and 'q' gives up. The input name was
  // stored when its entry was left and survives that.
  script.Press(kEnter).Press(Key::Char('q'));
  EXPECT_FALSE(RunForm()) << "Q abandons the form";
  EXPECT_EQ(p_.InputFileName, "DATA.TXT" + std::string(22, ' '));
  EXPECT_EQ(TextAt(console_.screen(), 25, 1, 40), "Input is Required.  C)ontinue or Q)uit? ");
}

TEST_F(ParameterFormTest, FieldFullAndCode85SkipTheRequiredInputTest) {
  Script script(console_);
  const std::string long_name = "data.txt" + std::string(22, ' ');
  // The 30th character is passed as the closing key: 29 characters are typed, the final blank
  // fills the field, and no Enter follows.
  script.Fill(long_name.substr(0, 29), Key::Char(' ')).ExpectField(8, 25, "a full field moves on");
  // 85 is the extended key code of Shift-F2. It leaves the blank output name without the question
  // that Enter would bring up.
  script.Press(Key::Extended(pc::kShiftF2)).ExpectField(10, 25, "85 moves on from a blank entry");
  script.Press(kEsc);
  RunForm();
  EXPECT_EQ(p_.OutputFileName, std::string(30, ' '));
}

// Each refusal must show its message, wait for a key and return to the same entry. The last case
// holds the values that pass and must end at the first label on row 18.
TEST_F(ParameterFormTest, LimitsAndRefusals) {
  struct Case {
    const char* name;
    std::vector<std::string> fills;  // typed into the entries from the input file on
    const char* message;             // expected on row 25, or ""
    int row_again;
  } cases[] = {
      {"13 fields", {"data.txt", "o", "13"}, "Number of Fields limited to 12", 10},
      {"no fields", {"data.txt", "o", "0"}, "Number of Fields must be at least 1", 10},
      {"label length 13", {"data.txt", "o", "2", "13"}, "Length of Field Labels Limited to 12", 12},
      {"data column 0", {"data.txt", "o", "2", "4", "00"}, "Beginning Data Column must be at least 1", 14},
      {"12 fields, length 0 and column 99 pass", {"data.txt", "o", "12", "0", "99"}, "", 18},
  };
  for (const auto& c : cases) {
    SharedState state;
    ScriptedConsole console;
    Script script(console);
    for (const auto& f : c.fills) {
      // The length can tell the two kinds apart because no name in these cases has two characters.
      // Enter after a full number would be taken by the following entry.
      if (f.size() == 2) {
        script.FillWhole(f);  // a full number entry moves on by itself
      } else {
        script.Fill(f);
      }
    }
    const std::string message = c.message;
    if (!message.empty()) {
      // Capturing by reference works here because the form runs within this same round of the
      // loop, while c and message still exist.
      console.Then([&](Screen& s) {
        EXPECT_EQ(TextAt(s, 25, 1, static_cast<int>(message.size())), message) << c.name;
        EXPECT_EQ(TextAt(s, 25, 55, 25), "Press Any Key To Continue") << c.name;
      });
      console.Press(Key::Char(' '));
    }
    // Runs after the message has been dismissed, or directly after the fills when no message is
    // expected. The window must start at row 3 again once row 25 has been used.
    console.Then([&](Screen& s) {
      EXPECT_EQ(s.CursorRow(), c.row_again) << c.name;
      EXPECT_EQ(s.RowText(25), std::string(80, ' ')) << c.name << ": status line cleared";
      EXPECT_EQ(s.WindowTop(), 3) << c.name;
    });
    console.Press(kEsc);
    ParameterForm(console, state, FormStart::kMenu);
    EXPECT_TRUE(console.ScriptDone()) << c.name;
  }
}

// The new label length applies as soon as its entry is left, cutting or padding the existing
// labels. A new count applies only after the data column is left; until then the old count and
// labels stay together. So "3", "2", Esc leaves two fields, now with the labels "TI" and "AU" of
// length 2.
TEST_F(ParameterFormTest, CountAndListsStayConsistentOnEveryWayOut) {
  // Starts from a completed form with TI and AU, label length 4.
  struct Case {
    const char* name;
    std::vector<std::string> second_pass;  // fills; "<up>" presses Up, "<esc>" Esc
    int fields;
    // Labels expected after the second pass, with their padding to the length below.
    std::vector<std::string> labels;
    int length;
  } cases[] = {
      {"count changed, then Esc", {"data.txt", "o", "3", "<esc>"}, 2, {"TI  ", "AU  "}, 4},
      {"count changed, Esc after the length", {"data.txt", "o", "3", "2", "<esc>"}, 2, {"TI", "AU"}, 2},
      {"count entered twice", {"data.txt", "o", "3", "<up>", "4", "4", "7", "<esc>"}, 4,
       {"    ", "    ", "    ", "    "}, 4},
      {"only the label length changed", {"data.txt", "o", "2", "6", "7", "<esc>"}, 2,
       {"TI    ", "AU    "}, 6},
      {"only the data column changed", {"data.txt", "o", "2", "4", "9", "<esc>"}, 2,
       {"TI  ", "AU  "}, 4},
      {"the count changed blanks every label", {"data.txt", "o", "3", "4", "7", "<esc>"}, 3,
       {"    ", "    ", "    "}, 4},
  };
  for (const auto& c : cases) {
    SharedState state;
    ScriptedConsole console;
    // "\r" in typed text acts as Enter. These keys complete the first pass; the ones added below
    // are left for the second.
    console.Type("data.txt\rout.csv\r2\r4\r7\rTI\rAU\r");
    for (const auto& f : c.second_pass) {
      if (f == "<esc>") {
        console.Press(kEsc);
      } else if (f == "<up>") {
        console.Press(kUp);
      } else {
        console.Type(f).Press(kEnter);
      }
    }
    ParameterForm(console, state, FormStart::kMenu);
    // The same state goes in again, so this pass starts from the values of the completed one.
    ParameterForm(console, state, FormStart::kMenu);
    const auto& p = state.Parameters;
    EXPECT_EQ(p.LastFieldIndex + 1, c.fields) << c.name;
    EXPECT_EQ(p.LabelList, c.labels) << c.name;
    EXPECT_EQ(p.FieldValues.size(), static_cast<std::size_t>(p.LastFieldIndex + 1)) << c.name;
    EXPECT_EQ(p.LabelLength, c.length) << c.name;
    // PackedLabels is built on completion, so a second pass left by Esc does not touch it, even
    // where LabelList has changed.
    EXPECT_EQ(p.PackedLabels, " TI   AU     ") << c.name << ": kept from the completed pass";
  }
}

// Esc at the first label comes before any label is typed, so the list must already hold a blank
// label of full length for each field, and the second label must already be drawn.
TEST_F(ParameterFormTest, AFirstCountOfTwoGivesLabelsOfTheLabelLength) {
  Script(console_).Fill("data.txt").Fill("o").Fill("2").Fill("4").Fill("7").ExpectField(18, 11, "label 0").Press(kEsc);
  RunForm();
  EXPECT_EQ(p_.LabelList, (std::vector<std::string>{"    ", "    "}));
  EXPECT_EQ(TextAt(console_.screen(), 19, 1, 14), "Field 2:      ");
  EXPECT_TRUE(ColoursAre(console_.screen(), 19, 11, 14, kReverseVideo));
}

TEST_F(ParameterFormTest, CompletingTwiceKeepsOnlyTheSecondLabels) {
  Script script(console_);
  FillTwoFields(script);
  // "PMID" fills all four cells and so completes the form by itself. An Enter after it would stay
  // in the script and make ScriptDone false.
  script.Fill("data.txt").Fill("out.csv").Fill("2").Fill("4").Fill("7").Fill("SO").FillWhole("PMID");
  ParameterForm(console_, state_, FormStart::kMenu);
  ParameterForm(console_, state_, FormStart::kMenu);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(p_.PackedLabels, " SO   PMID   ");
}

// Calls the form without MainLoop, which would turn the failure into a message. The place is
// checked along with the number because the reaction depends on where a failure arose.
TEST_F(ParameterFormTest, InputCheckFailuresCarryTheirPlace) {
  struct Case {
    const char* name;
    const char* typed;
    int number;
  } cases[] = {
      {"missing file", "nosuch.txt", 53},
      {"missing directory", "nodir/data.txt", 76},
      {"a directory", ".", 75},
  };
  for (const auto& c : cases) {
    SharedState state;
    ScriptedConsole console;
    console.Type(c.typed).Press(kEnter);
    try {
      ParameterForm(console, state, FormStart::kMenu);
      // Reached only when the form returns normally, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.ErrorNumber, c.number) << c.name;
      EXPECT_EQ(f.Place, ErrorPlace::kInputCheck) << c.name;
    }
    EXPECT_EQ(OpenFileCount(), 0u) << c.name;
  }
}

// Runs the same kind of failure through MainLoop: '1' opens the form, a key dismisses the message,
// and the form continues at the input name.
TEST_F(ParameterFormTest, AMissingInputFileIsReportedAndAskedForAgain) {
  console_.Press(Key::Char('1')).Type("nosuch.txt").Press(kEnter);
  console_.Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 15), "File Not Found ");
    EXPECT_EQ(TextAt(s, 25, 55, 25), "Press Any Key To Continue");
  });
  console_.Press(Key::Char(' ')).Then([](Screen& s) {
    EXPECT_EQ(s.CursorRow(), 6);
    EXPECT_EQ(s.CursorColumn(), 25);
    EXPECT_EQ(TextAt(s, 6, 25, 30), std::string(30, ' ')) << "the name is blanked";
    EXPECT_EQ(TextAt(s, 1, 28, 23), "REFORMATTING PARAMETERS") << "the form stays on screen";
    EXPECT_EQ(s.RowText(25), std::string(80, ' '));
  });
  // Esc comes before Enter, so the typed name is dropped and the blanked one remains. Back in the
  // menu, '4' ends the loop.
  console_.Type("data.txt").Press(kEsc).Press(Key::Char('4'));
  EXPECT_EQ(MainLoop(console_, state_), 0);
  EXPECT_EQ(p_.InputFileName, std::string(30, ' ')) << "Esc keeps the name as it was passed in";
}

TEST_F(ParameterFormTest, TheReadyMainScreenAfterTheForm) {
  console_.Press(Key::Char('1'));
  Script script(console_);
  FillTwoFields(script);
  console_.Then([](Screen& s) {
    // The row is filled exactly: 9 characters of heading, 30 of input name, a blank, 10 of heading
    // and 30 of output name make 80.
    EXPECT_EQ(s.RowText(25), "FILE IN: DATA.TXT                       FILE OUT: OUT.CSV                       ");
    EXPECT_EQ(TextAt(s, 4, 50, 25), "READY TO BEGIN PROCESSING");
  });
  console_.Press(Key::Char('4'));
  EXPECT_EQ(MainLoop(console_, state_), 0);
}

TEST_F(ParameterFormTest, PromptRedrawReentryRedrawsRowsEightToFourteenOnly) {
  p_.OutputFileName = "OUT.CSV" + std::string(23, ' ');
  p_.FieldCountText = " 2";
  // Sets up a screen as processing leaves it: a heading on row 1, then the window limited to rows
  // 3 to 23. The heading is written first, while the window does not yet exclude its row.
  console_.screen().MoveCursor(1, 1);
  console_.screen().Write("PROCESSING FILE:  heading stays");
  console_.screen().SetWindow(3, 23);
  console_.Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 1, 1, 31), "PROCESSING FILE:  heading stays");
    EXPECT_EQ(TextAt(s, 6, 1, 20), std::string(20, ' ')) << "row 6 is not redrawn";
    EXPECT_EQ(TextAt(s, 8, 1, 21), "Name of output file: ");
    EXPECT_EQ(TextAt(s, 8, 25, 7), "OUT.CSV");
    EXPECT_EQ(TextAt(s, 10, 25, 2), " 2");
    EXPECT_TRUE(ColoursAre(s, 10, 25, 26, kReverseVideo));
    EXPECT_EQ(TextAt(s, 14, 1, 23), "Beginning Data Column: ");
    EXPECT_EQ(s.CursorRow(), 6) << "continues at the input file";
  });
  console_.Press(kEsc);
  RunForm(FormStart::kPromptRedrawReentry);
}

// The first dot counts wherever it stands, so a dot in a directory name cuts there:
// "DIR.V2/DATA.TXT" gives "DIR.TMP". Without a dot, the padding is dropped before ".TMP" is added.
TEST(WorkFileNameTest, CutAtTheFirstDot) {
  EXPECT_EQ(MakeWorkFileName("DATA.TXT" + std::string(22, ' ')), "DATA.TMP");
  EXPECT_EQ(MakeWorkFileName("DATA" + std::string(26, ' ')), "DATA.TMP");
  EXPECT_EQ(MakeWorkFileName("DIR.V2/DATA.TXT" + std::string(15, ' ')), "DIR.TMP");
  EXPECT_EQ(MakeWorkFileName("A.B.C" + std::string(25, ' ')), "A.TMP");
}

// A blank entry and an entered zero both give 0, so the result alone does not tell them apart.
TEST(NumberFromEntryTest, DigitsWithBlanksSkipped) {
  EXPECT_EQ(NumberFromEntry("12"), 12);
  EXPECT_EQ(NumberFromEntry(" 7"), 7);
  EXPECT_EQ(NumberFromEntry("7 "), 7);
  EXPECT_EQ(NumberFromEntry("  "), 0);
  EXPECT_EQ(NumberFromEntry("00"), 0);
}

}  // namespace
}  // namespace citeweld
