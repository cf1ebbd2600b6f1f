/*
 * Runs whole conversions against real files in a temporary directory and checks both the screen
 * and the files left behind. Most tests fill the shared parameters as the form would, script `2`
 * and the keys that follow, and let the main loop play them. A check attached to a key with Then
 * sees the screen that this key led to, and the files are looked at once the loop has returned.
 * Pass one cleans the download into a work file and pass two turns that into the delimited output,
 * so the failure tests differ mainly in which pass they stop.
 */
#include "processing/begin_processing.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "console/interrupted.h"
#include "console/scripted_console.h"
#include "engine/pass_settings.h"
#include "files/file_system.h"
#include "files/file_wait.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using testing::Box;
using testing::ColoursAre;
using testing::TempDir;
using testing::TextAt;

// Pads a name with blanks to 30 characters, so DOWNLOAD.TXT gets 18 of them. A name may have at
// most 30: the subtraction is unsigned, and a longer one would wrap to a huge count and make
// std::string throw.
std::string Field30(const std::string& name) { return name + std::string(30 - name.size(), ' '); }

// The download of the worked example: four labels of four characters, data
// from column 7, continuation lines indented by six blanks.
const char kDownload[] =
    "L1  - Title A\r\n"
    "      continued\r\n"
    "L2  - Author A1\r\n"
    "L2  - Author A2\r\n"
    "L3  - Source A\r\n"
    "L4  - Note A\r\n"
    "      more note\r\n"
    "\r\n"
    "L1  - Title B\r\n"
    "L2  - Author B1\r\n"
    "L2  - Author B2\r\n"
    "L4  - Note B\r\n"
    "L4  - Second note B\r\n"
    "\r\n"
    "L1  - Title C\r\n"
    "L2  - Author C\r\n"
    "L3  - Source C\r\n"
    "      source continued\r\n"
    "\r\n"
    "L1  - Title D\r\n"
    "L2  - Author D\r\n"
    "\r\n"
    "L1  - Title E\r\n"
    "L3  - Source E\r\n"
    "L4  - Note E\r\n"
    "\r\n";

// Five citations give four rows. D ends with neither L3 nor L4 and has no row of its own; its
// author stands in the row of E, which has no L2 line. Of A's two L2 lines the second is kept,
// while B's are joined with "; " and its two L4 lines with ", ".
const char kExpectedOutput[] =
    "\"Title A continued\",\"Author A2\",\"Source A\",\"Note A more note\"\r\n"
    "\"Title B\",\"Author B1; Author B2\",\"\",\"Note B, Second note B\"\r\n"
    "\"Title C\",\"Author C\",\"Source C source continued\",\"\"\r\n"
    "\"Title E\",\"Author D \",\"Source E\",\"Note E\"\r\n";

// Each test gets its own directory and state, since googletest builds the fixture anew for each.
// Within one test both persist from run to run, so a test that loops over cases calls Parameters
// again before each Run.
class BeginProcessingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.WriteFile("download.txt", kDownload);
    // The file was written in lower case and is named here in capitals, so the tests also rely on
    // names being found whatever their case.
    Parameters("DOWNLOAD.TXT", "OUT.CSV", 7);
  }

  // Parameters as the form leaves them for the worked example.
  void Parameters(const std::string& input, const std::string& output, int data_column) {
    auto& p = state_.Parameters;
    p.InputFileName = Field30(input);
    p.OutputFileName = Field30(output);
    // The index counts from 0, so 3 means four fields; the label list and the field values below
    // must have four entries to match.
    p.LastFieldIndex = 3;
    p.LabelLength = 4;
    p.DataColumn = data_column;
    // Labels are padded to LabelLength: L1 and two blanks make 4.
    p.LabelList = {"L1  ", "L2  ", "L3  ", "L4  "};
    p.FieldValues.assign(4, "");
    // Derived from the label list, so it has to come after that is set.
    p.PackedLabels = MakePackedLabels(p.LabelList);
    // Cut at the first dot: DOWNLOAD.TXT gives DOWNLOAD.TMP. A name without a dot is kept whole
    // before .TMP is added, but an input starting with "./" would come out as just .TMP.
    p.WorkFileName = input.substr(0, input.find('.')) + ".TMP";
  }

  // Runs the main loop: `2`, the keys given, then `4` to quit.
  void Run(ScriptedConsole& console) {
    // The quitting key is added here, after the keys the test has queued, so a test that calls Run
    // must not queue it too. ScriptDone then shows that the loop took every key, and the open file
    // count that no path, failed or not, left a file open.
    console.Press(Key::Char('4'));
    EXPECT_EQ(MainLoop(console, state_), 0);
    EXPECT_TRUE(console.ScriptDone());
    EXPECT_EQ(OpenFileCount(), 0u);
  }

  // Makes its directory the working directory, which is what lets the tests use bare file names.
  TempDir dir_;
  SharedState state_;
};

TEST_F(BeginProcessingTest, ConvertsTheWorkedExampleWithTheProcessingScreen) {
  ScriptedConsole console;
  console.Press(Key::Char('2')).Then([](Screen& s) {
    // The heading of 18 characters and the name field of 30 make 48 cells, columns 16 to 63, the
    // same span whose colour is checked next.
    EXPECT_EQ(TextAt(s, 1, 16, 48), "PROCESSING FILE:  DOWNLOAD.TXT                  ");
    EXPECT_TRUE(ColoursAre(s, 1, 16, 63, kReverseVideo));
    EXPECT_TRUE(ColoursAre(s, 1, 1, 15, kNormalVideo));
    EXPECT_TRUE(ColoursAre(s, 1, 64, 80, kNormalVideo));
    EXPECT_EQ(s.RowText(2), Box(std::string(80, '-')));
    for (int row = 9; row <= 13; ++row) {
      // Row 12 is let off here because its counter is in normal video; its two parts, columns 26
      // to 53 and 54 to 61, are checked on their own below.
      EXPECT_TRUE(ColoursAre(s, row, 18, 61, kReverseVideo) || row == 12) << "row " << row;
      EXPECT_TRUE(ColoursAre(s, row, 17, 17, kNormalVideo)) << "row " << row;
      EXPECT_TRUE(ColoursAre(s, row, 62, 62, kNormalVideo)) << "row " << row;
    }
    EXPECT_EQ(TextAt(s, 10, 18, 44), " SECOND PASS:  CONVERTING TO DELIMITED FILE ");
    EXPECT_EQ(TextAt(s, 12, 26, 28), "Processing Record Number:  4");
    EXPECT_TRUE(ColoursAre(s, 12, 26, 53, kNormalVideo)) << "counts after the first are normal";
    EXPECT_TRUE(ColoursAre(s, 12, 54, 61, kReverseVideo));
    EXPECT_EQ(TextAt(s, 15, 30, 19), "Processing Complete");
    EXPECT_TRUE(ColoursAre(s, 15, 30, 48, kNormalVideo));
    EXPECT_EQ(TextAt(s, 25, 55, 25), "Press Any Key To Continue");
    EXPECT_EQ(TextAt(s, 24, 1, 3), Box("---")) << "row 24 keeps the main screen's rule";
  });
  console.Press(Key::Char(' ')).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 4, 50, 19), "PROCESSING FINISHED");
  });
  Run(console);
  EXPECT_EQ(dir_.ReadFile("OUT.CSV"), kExpectedOutput);
  // Both spellings are looked for, as the directory may tell upper from lower case.
  EXPECT_FALSE(dir_.Exists("download.tmp"));
  EXPECT_FALSE(dir_.Exists("DOWNLOAD.TMP")) << "the work file is deleted";
  EXPECT_TRUE(state_.Parameters.ProcessingFinished);
}

TEST_F(BeginProcessingTest, AByteOrderMarkDoesNotHideTheFirstCitation) {
  // The mark puts three bytes before the first label. Taken as text they would shift L1 away from
  // the start of its line, and the first title would be lost from the output.
  dir_.WriteFile("download.txt", "\xEF\xBB\xBF" + std::string(kDownload));
  ScriptedConsole console;
  console.Press(Key::Char('2')).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 15, 30, 19), "Processing Complete");
  });
  console.Press(Key::Char(' '));
  Run(console);
  EXPECT_EQ(dir_.ReadFile("OUT.CSV"), kExpectedOutput);
}

TEST_F(BeginProcessingTest, RefusesWithoutParameters) {
  // A state of its own, because SetUp has already filled state_. For the same reason this test
  // calls MainLoop itself instead of going through Run.
  SharedState fresh;
  ScriptedConsole console;
  console.Press(Key::Char('2')).Then([](Screen& s) {
    // The message takes 29 cells, the gap 25 and the prompt with its last blank 26, which fills
    // the 80 columns exactly.
    EXPECT_EQ(s.RowText(25), "INCOMPLETE PARAMETERS ENTERED" + std::string(25, ' ') +
                                 "Press Any Key To Continue ");
    EXPECT_TRUE(ColoursAre(s, 25, 1, 80, kReverseVideo));
  });
  // An extended key must satisfy the prompt as well as a character does.
  console.Press(Key::Extended(pc::kUp)).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 25, 53, 26), "NO FILE PARAMETERS ENTERED");
  });
  console.Press(Key::Char('4'));
  EXPECT_EQ(MainLoop(console, fresh), 0);
  EXPECT_FALSE(dir_.Exists("OUT.CSV"));
}

// The work file's name comes from the input's, so an input ending in .TMP is its own work file.
// The other two cases name it as the output with different letters or a different path, which a
// plain comparison of the typed names would miss.
TEST_F(BeginProcessingTest, RefusesAWorkFileThatIsTheInputOrTheOutput) {
  struct Case {
    const char* name;
    const char* input;
    const char* output;
  } cases[] = {
      {"input with extension TMP", "DOWNLOAD.TMP", "OUT.CSV"},
      {"output names the work file", "DOWNLOAD.TXT", "download.tmp"},
      {"output names it through a directory part", "DOWNLOAD.TXT", "./DOWNLOAD.TMP"},
  };
  // The file exists beforehand with known bytes, so that finding them unchanged after each case
  // proves the refusal came before any writing.
  dir_.WriteFile("download.tmp", kDownload);
  for (const auto& c : cases) {
    Parameters(c.input, c.output, 7);
    ScriptedConsole console;
    console.Press(Key::Char('2')).Then([&c](Screen& s) {
      EXPECT_EQ(TextAt(s, 25, 1, 47), "WORK FILE WOULD OVERWRITE INPUT OR OUTPUT FILE ") << c.name;
      EXPECT_EQ(TextAt(s, 25, 55, 25), "Press Any Key To Continue") << c.name;
      EXPECT_EQ(TextAt(s, 1, 8, 8), "CITEWELD") << c.name << ": nothing was drawn";
    });
    console.Press(Key::Char(' '));
    Run(console);
    EXPECT_EQ(dir_.ReadFile("download.tmp"), kDownload) << c.name;
    EXPECT_FALSE(dir_.Exists("OUT.CSV")) << c.name;
  }
}

// An output that is a symbolic link to the work file, which does not exist
// yet, would have pass two empty its own input.
TEST_F(BeginProcessingTest, RefusesAnOutputThatLinksToTheWorkFile) {
  struct Case {
    const char* name;
    const char* link;    // the output, as created and as typed in capitals
    // A std::string rather than a literal, since one target is a full path known only once the
    // directory exists.
    std::string target;
  } cases[] = {
      {"a link to the work file", "link.csv", "DOWNLOAD.TMP"},
      {"a link by its full path", "full.csv", (dir_.path() / "DOWNLOAD.TMP").string()},
      {"a link to that link", "outer.csv", "link.csv"},
      {"a link from another directory", "sub/up.csv", "../DOWNLOAD.TMP"},
  };
  std::filesystem::create_directory(dir_.path() / "sub");
  // The links are made before their targets exist, which create_symlink allows. They all lead to
  // DOWNLOAD.TMP, outer.csv by way of link.csv.
  for (const auto& c : cases) std::filesystem::create_symlink(c.target, dir_.path() / c.link);
  for (const auto& c : cases) {
    std::string typed = c.link;
    // The cast keeps toupper within its domain: a negative char would be undefined behaviour. The
    // directory part is capitalised as well, so sub/up.csv is typed as SUB/UP.CSV.
    for (char& ch : typed) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    Parameters("DOWNLOAD.TXT", typed, 7);
    ScriptedConsole console;
    console.Press(Key::Char('2')).Then([&c](Screen& s) {
      EXPECT_EQ(TextAt(s, 25, 1, 47), "WORK FILE WOULD OVERWRITE INPUT OR OUTPUT FILE ") << c.name;
    });
    console.Press(Key::Char(' '));
    Run(console);
    EXPECT_EQ(dir_.ReadFile("download.txt"), kDownload) << c.name;
    // Opening any of the links for writing would have created this file through the link.
    EXPECT_FALSE(dir_.Exists("DOWNLOAD.TMP")) << c.name << ": nothing was written";
  }
}

TEST_F(BeginProcessingTest, OutputInAMissingDirectory) {
  Parameters("DOWNLOAD.TXT", "NODIR/OUT.CSV", 7);
  ScriptedConsole console;
  console.Press(Key::Char('2')).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 18), "Invalid Path Name ");
    // The download has 26 lines, with continuation and blank lines counted. Seeing that number
    // shows that the output's path is not rejected until pass one is over.
    EXPECT_EQ(TextAt(s, 12, 25, 27), "Processing Line Number:  26") << "pass one ran";
    EXPECT_TRUE(ColoursAre(s, 12, 25, 51, kNormalVideo)) << "the line count is normal video";
    EXPECT_EQ(TextAt(s, 10, 25, 31), "FIRST PASS:  CLEANING UP FILE  ");
    EXPECT_TRUE(ColoursAre(s, 10, 25, 55, kReverseVideo));
  });
  console.Press(Key::Char(' ')).Then([](Screen& s) {
    // The input label and its field of 30 end at column 39, so the output name starts at column 51
    // and runs to the edge of the screen.
    EXPECT_EQ(s.RowText(25).substr(0, 50), "FILE IN: DOWNLOAD.TXT                   FILE OUT: ");
    EXPECT_EQ(TextAt(s, 25, 51, 30), std::string(30, ' ')) << "the output name is blanked";
    EXPECT_EQ(TextAt(s, 4, 50, 25), "READY TO BEGIN PROCESSING");
  });
  // Again at once: pass one runs again, then the blank name is refused.
  console.Press(Key::Char('2')).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 18), "Invalid File Name ");
    EXPECT_EQ(TextAt(s, 12, 25, 27), "Processing Line Number:  26");
  });
  console.Press(Key::Char(' '));
  Run(console);
  EXPECT_TRUE(dir_.Exists("DOWNLOAD.TMP")) << "the work file stays after a failure";
  EXPECT_FALSE(state_.Parameters.ProcessingFinished);
}

// Negative counts step towards 0 with numbers that get shorter (-10, -9),
// where writing the whole text leaves the last digit of the longer number.
TEST_F(BeginProcessingTest, TheLineCounterShowsWhatWritingItWholeForEveryLineWould) {
  // The sizes lie around the points where the text changes length or sign. The counter has 16
  // bits: 32768 lines show -32768, 65530 show -6, and 65536 are back at 0.
  for (int lines : {9, 10, 99, 100, 32767, 32768, 32770, 32777, 65530, 65536, 65537}) {
    std::string download;
    for (int i = 0; i < lines; ++i) download += "\r\n";
    dir_.WriteFile("download.txt", download);
    // The missing directory ends the run after pass one, while the line counter is still on the
    // screen to be compared.
    Parameters("DOWNLOAD.TXT", "NODIR/OUT.CSV", 7);
    // The screen as the counter's text written whole after every line leaves it.
    Screen expected;
    expected.SetWindow(3, 23);
    std::int16_t count = 0;
    for (int i = 0; i < lines; ++i) {
      // The step from 32767 to -32768 is written out. Shorter texts leave old digits standing:
      // -10000, -1000, -100 and -10 each leave a 0 behind, so at 65530 lines the cells read
      // -60000.
      count = count == 32767 ? std::int16_t{-32768} : static_cast<std::int16_t>(count + 1);
      expected.MoveCursor(12, 25);
      // Appended in turn: GCC 12 at -O3 warns falsely (-Wrestrict) on a
      // literal + a temporary string.
      expected.Write(std::string("Processing Line Number: ")
                         .append(count < 0 ? "" : " ")
                         .append(std::to_string(count)));
    }
    ScriptedConsole console;
    console.Press(Key::Char('2')).Then([&](Screen& s) {
      for (int column = 25; column <= 61; ++column) {
        EXPECT_EQ(s.GlyphAt(12, column), expected.GlyphAt(12, column))
            << lines << " lines, column " << column;
        // Colours are compared only where a character stands; blank cells need to match in glyph
        // alone.
        if (expected.GlyphAt(12, column) != ' ') {
          EXPECT_EQ(s.ColourAt(12, column), kNormalVideo) << lines << " lines, column " << column;
        }
      }
    });
    console.Press(Key::Char(' '));
    Run(console);
  }
}

// /dev/full is the Linux device on which every write fails for lack of space, so no disk has to be
// filled.
TEST_F(BeginProcessingTest, AFullDiskGivesTheDiskFullMessageAndTheMainMenu) {
  Parameters("DOWNLOAD.TXT", "/dev/full", 7);
  ScriptedConsole console;
  console.Press(Key::Char('2')).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 50), "Disk is full.  Delete files before using CITEWELD ");
  });
  console.Press(Key::Char(' ')).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 1, 8, 8), "CITEWELD");
    EXPECT_EQ(TextAt(s, 25, 51, 9), "/dev/full") << "the output name stays";
  });
  Run(console);
  EXPECT_TRUE(dir_.Exists("DOWNLOAD.TMP"));
}

// The longest line of the download has 22 characters, so none reaches column 30.
TEST_F(BeginProcessingTest, ADataColumnOf30ReadsPastTheEndOfTheWorkFile) {
  Parameters("DOWNLOAD.TXT", "OUT.CSV", 30);
  ScriptedConsole console;
  console.Press(Key::Char('2')).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 45), "Error in Processing File.  Check Parameters. ");
  });
  console.Press(Key::Char(' ')).Then([](Screen& s) { EXPECT_EQ(TextAt(s, 1, 8, 8), "CITEWELD"); });
  Run(console);
  // The output had been opened before pass two failed, and under a name of its own it is left
  // there.
  EXPECT_TRUE(dir_.Exists("OUT.CSV"));
  EXPECT_TRUE(dir_.Exists("DOWNLOAD.TMP"));
}

TEST_F(BeginProcessingTest, AnEmptyDownloadGivesAnEmptyOutputAndReverseCompletion) {
  dir_.WriteFile("download.txt", "");
  ScriptedConsole console;
  console.Press(Key::Char('2')).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 15, 30, 19), "Processing Complete");
    // With no record counted, the message stays in reverse video; the worked example, which counts
    // four records, expects normal video in the same cells.
    EXPECT_TRUE(ColoursAre(s, 15, 30, 48, kReverseVideo));
    EXPECT_EQ(TextAt(s, 12, 18, 44), std::string(44, ' ')) << "no counter was shown";
  });
  console.Press(Key::Char(' '));
  Run(console);
  EXPECT_EQ(dir_.ReadFile("OUT.CSV"), "");
  EXPECT_TRUE(state_.Parameters.ProcessingFinished);
}

TEST_F(BeginProcessingTest, AnOutputNamedAsTheInputReplacesTheDownload) {
  Parameters("DOWNLOAD.TXT", "download.txt", 7);
  ScriptedConsole console;
  console.Press(Key::Char('2')).Press(Key::Char(' '));
  Run(console);
  EXPECT_EQ(dir_.ReadFile("download.txt"), kExpectedOutput);
}

// Pass two fails (data column 30 reads past the end of the work file): the
// download it was to replace stays as it was, the work file stays as after
// any failure, and nothing else is left beside them.
TEST_F(BeginProcessingTest, AFailedRunLeavesTheDownloadItWasToReplace) {
  Parameters("DOWNLOAD.TXT", "download.txt", 30);
  ScriptedConsole console;
  console.Press(Key::Char('2')).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 45), "Error in Processing File.  Check Parameters. ");
  });
  console.Press(Key::Char(' '));
  Run(console);
  EXPECT_EQ(dir_.ReadFile("download.txt"), kDownload);
  EXPECT_TRUE(dir_.Exists("DOWNLOAD.TMP"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path())) ++entries;
  // The two entries are the download and the work file.
  EXPECT_EQ(entries, 2) << "no temporary output is left";
}

// Ctrl-C or an end signal (the console throws Interrupted out of a refresh,
// here out of the file wait hook) at each point of a run: the work file goes
// with the run, a partial output stays, the download stays as it was.
TEST_F(BeginProcessingTest, AnInterruptedRunDeletesItsWorkFile) {
  // The opening counts follow the order in which a run opens its files. A change that opens one
  // more or one fewer moves the point of interruption, and these numbers must move with it.
  struct Case {
    const char* name;
    const char* output;
    int openings;  // interrupted at the first transfer after this many openings
    bool output_left;
  } cases[] = {
      {"reading the download", "OUT.CSV", 2, false},
      {"writing the output", "OUT.CSV", 4, true},
      {"replacing the download", "download.txt", 4, false},
  };
  for (const Case& c : cases) {
    // A new directory for each case, made current in place of the fixture's until the end of the
    // iteration, so files left by one case cannot upset the entry count of the next.
    TempDir dir;
    dir.WriteFile("download.txt", kDownload);
    Parameters("DOWNLOAD.TXT", c.output, 7);
    int openings = 0;
    const ScopedFileWaitHook hook([&](FileWait why) {
      if (why == FileWait::kOpening) ++openings;
      // The condition stays true until another file is opened, so a transfer during clean-up would
      // throw again.
      if (why == FileWait::kTransfer && openings == c.openings) throw Interrupted{130};
    });
    ScriptedConsole console;
    // Called without the main loop, so that the exception is caught just as it leaves
    // BeginProcessing.
    EXPECT_THROW(BeginProcessing(console, state_), Interrupted) << "case " << c.name;
    EXPECT_EQ(OpenFileCount(), 0u) << "case " << c.name;
    EXPECT_FALSE(dir.Exists("DOWNLOAD.TMP")) << "case " << c.name;
    EXPECT_EQ(dir.ReadFile("download.txt"), kDownload) << "case " << c.name;
    EXPECT_EQ(dir.Exists("OUT.CSV"), c.output_left) << "case " << c.name;
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // Besides the download only a partial OUT.CSV may remain. In the replacing case the count of 1
    // also shows that no temporary output was left.
    EXPECT_EQ(entries, c.output_left ? 2 : 1) << "case " << c.name;
  }
}

TEST_F(BeginProcessingTest, AFailureElsewhereReturnsToTheFormBelowTheProcessingHeading) {
  // With the download gone, the run fails on its input rather than on its output.
  std::filesystem::remove(dir_.path() / "download.txt");
  ScriptedConsole console;
  console.Press(Key::Char('2')).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 25, 1, 15), "File Not Found ");
  });
  console.Press(Key::Char(' ')).Then([](Screen& s) {
    EXPECT_EQ(TextAt(s, 1, 16, 16), "PROCESSING FILE:") << "the heading stays";
    EXPECT_EQ(TextAt(s, 8, 1, 21), "Name of output file: ");
    EXPECT_EQ(TextAt(s, 8, 25, 30), std::string(30, ' ')) << "the output name is blanked";
    EXPECT_EQ(TextAt(s, 14, 1, 23), "Beginning Data Column: ");
    EXPECT_EQ(s.CursorRow(), 6);
    EXPECT_EQ(s.CursorColumn(), 25);
  });
  // Esc leaves the form, so that the `4` added by Run reaches the main menu.
  console.Press(Key::Char('\x1b'));
  Run(console);
}

}  // namespace
}  // namespace citeweld
