#include "errors/error_trap.h"

#include <gtest/gtest.h>

#include "console/scripted_console.h"
#include "files/file_system.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using testing::ColoursAre;
using testing::TextAt;

// The name fields are 30 characters wide, and a field that has been reset holds blanks, not an
// empty string.
const std::string kBlank30(30, ' ');

TEST(ErrorTrapTest, MessagesClassesAndResumePoints) {
  // One row is one call of the trap. Error 53 shows why the place is part of it: in the input
  // check it resets the input name, in the viewer the view name. Error 61 gives the same result
  // from both places listed.
  struct Case {
    int number;
    ErrorPlace place;
    const char* message;
    // False in the rows for error 61: that message stays on the status line after the key.
    bool status_cleared_after;
    ResumePoint resume;
    const char* name_reset;  // "input", "output", "view" or ""
  } cases[] = {
      {61, ErrorPlace::kElsewhere, "Disk is full.  Delete files before using CITEWELD", false,
       ResumePoint::kMainLoop, ""},
      {64, ErrorPlace::kInputCheck, "Invalid File Name", true, ResumePoint::kInputFileReentry, "input"},
      {52, ErrorPlace::kInputCheck, "Invalid File Name", true, ResumePoint::kInputFileReentry, "input"},
      {53, ErrorPlace::kInputCheck, "File Not Found", true, ResumePoint::kInputFileReentry, "input"},
      {75, ErrorPlace::kOutputCreation, "Invalid Path Name", true, ResumePoint::kMainLoop, "output"},
      {76, ErrorPlace::kOutputCreation, "Invalid Path Name", true, ResumePoint::kMainLoop, "output"},
      {53, ErrorPlace::kViewerLoad, "File Not Found", true, ResumePoint::kViewerPrompt, "view"},
      {68, ErrorPlace::kViewerLoad, "Disk Drive Unavailable", true, ResumePoint::kViewerPrompt, "view"},
      {71, ErrorPlace::kElsewhere, "Disk Drive Not Ready", true, ResumePoint::kPromptRedrawReentry,
       "output"},
      {76, ErrorPlace::kElsewhere, "Invalid Path Name", true, ResumePoint::kPromptRedrawReentry, "output"},
      {62, ErrorPlace::kElsewhere, "Error in Processing File.  Check Parameters.", true,
       ResumePoint::kMainLoop, ""},
      {7, ErrorPlace::kViewerLoad, "Out of Memory. File Too Large.", true, ResumePoint::kMainLoop, ""},
      {9, ErrorPlace::kViewerLoad, "Out of Memory. File Too Large.", true, ResumePoint::kMainLoop, ""},
      {61, ErrorPlace::kInputCheck, "Disk is full.  Delete files before using CITEWELD", false,
       ResumePoint::kMainLoop, ""},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    dir.WriteFile("open.txt", "x");
    // Kept open across the call, so that a count of zero afterwards shows that the trap closed it
    // and not the end of a scope.
    InputFile open_file = InputFile::Open("OPEN.TXT");
    SharedState state;
    // 6 + 24 = 30 characters; the two names below are filled to the same width.
    state.Parameters.InputFileName = "IN.TXT" + std::string(24, ' ');
    state.Parameters.OutputFileName = "OUT.CSV" + std::string(23, ' ');
    state.ViewFileName = "VIEW.TXT" + std::string(22, ' ');
    const auto labels = state.Parameters.LabelList;
    ScriptedConsole console;
    console.screen().SetReverseVideo();
    console.screen().MoveCursor(25, 1);
    console.screen().Write("old text on the status line that is long enough to reach column 80 ...");
    const std::string label = std::string("case ") + std::to_string(c.number) + " " + c.message;
    // The message has to be looked at before the key is taken, since in most rows the line is
    // blank again when the trap returns.
    console.Then([&](Screen& s) {
      const std::string message = c.message;
      // Comparing the filled 54 columns also shows that none of the old text is left behind a
      // short message. The prompt takes the other 26 columns, 54 + 26 = 80.
      EXPECT_EQ(TextAt(s, 25, 1, 54), message + std::string(54 - message.size(), ' ')) << label;
      EXPECT_EQ(TextAt(s, 25, 55, 26), "Press Any Key To Continue ") << label;
      EXPECT_TRUE(ColoursAre(s, 25, 1, 80, kReverseVideo)) << label;
    });
    console.Press(Key::Extended(pc::kF1));
    const ResumePoint resume = ErrorTrap(console, state, c.number, c.place);
    const Screen& s = console.screen();
    EXPECT_EQ(resume, c.resume) << label;
    EXPECT_EQ(console.KeysRead(), 1) << label;
    EXPECT_EQ(OpenFileCount(), 0u) << label;
    // Both sides are truth values, so a line cleared when it should stay fails as well as one left
    // when it should go.
    EXPECT_EQ(s.RowText(25) == std::string(80, ' '), c.status_cleared_after) << label;
    EXPECT_TRUE(ColoursAre(s, 25, 1, 80, kReverseVideo)) << label;
    EXPECT_EQ(s.SelectedColour(), kNormalVideo) << label;
    EXPECT_EQ(s.WindowTop(), 3) << label;
    EXPECT_EQ(s.WindowBottom(), 23) << label;
    const std::string reset = c.name_reset;
    // These three comparisons together show that the expected name is blanked and that the other
    // two keep their text.
    EXPECT_EQ(state.Parameters.InputFileName == kBlank30, reset == "input") << label;
    EXPECT_EQ(state.Parameters.OutputFileName == kBlank30, reset == "output") << label;
    EXPECT_EQ(state.ViewFileName == kBlank30, reset == "view") << label;
    EXPECT_EQ(state.Parameters.LabelList, labels) << label;
  }
}

TEST(ErrorTrapTest, NumbersOutsideTheListAreUnhandled) {
  for (int n : {70, 14, 67, 57}) {
    SharedState state;
    ScriptedConsole console;
    try {
      ErrorTrap(console, state, n, ErrorPlace::kElsewhere);
      // Reached only if the trap returned; the failure is recorded and the loop goes on with the
      // next number.
      ADD_FAILURE() << n << " was handled";
    } catch (const UnhandledError& e) {
      EXPECT_EQ(e.ErrorNumber, n);
    }
    // The exception comes before any wait for a key.
    EXPECT_EQ(console.KeysRead(), 0) << n;
    EXPECT_EQ(console.screen().RowText(25), std::string(80, ' ')) << "status line cleared first";
  }
}

// 67 and 70 have texts here although the trap leaves them unhandled.
TEST(ErrorDescriptionTest, ConventionalTexts) {
  EXPECT_EQ(ErrorDescription(55), "File already open");
  EXPECT_EQ(ErrorDescription(67), "Too many files");
  EXPECT_EQ(ErrorDescription(70), "Permission denied");
}

}  // namespace
}  // namespace citeweld
