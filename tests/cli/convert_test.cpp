// `citeweld convert` in the process: refusals, the values from the survey,
// the output replaced only on success, and the account at the end.
#include "cli/convert.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace citeweld {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using testing::TempDir;

// Four labels of four characters, data from column 7; one clean citation.
const char kClean[] =
    "PMID- 1\n"
    "TI  - Title one\n"
    "      continued\n"
    "AU  - Author one\n"
    "SO  - Source one\n"
    "\n";

// What one run leaves for the tests to check. In the cases here the status is 0 for success, 1
// when a file cannot be opened or the survey suggests nothing, and 2 when the arguments are
// refused.
struct Outcome {
  int status;
  std::string err;
  // Counted by the callback in Convert, so 0 shows that the run ended, or had its values, without
  // asking for a survey.
  int surveys;
};

// Runs convert --form-rules with `args`; the survey, when asked, suggests
// `suggested`.
Outcome Convert(std::vector<std::string> args,
                std::optional<SuggestedParameters> suggested = std::nullopt) {
  // Put in front, not at the end: a case that ends in a bare -w must still end in it, with no word
  // after it that could pass for its value.
  args.insert(args.begin(), "--form-rules");
  int surveys = 0;
  // The capture has to be open before the run; GetCapturedStderr in the return statement closes it
  // again and hands over the text.
  CaptureStderr();
  const int status = RunConvertWith(args, [&](const std::string&, std::string& why_not) {
    ++surveys;
    // Set even when a suggestion follows. The reason shows up in the message only when `suggested`
    // is empty, as WithoutASuggestionNothingIsWritten expects.
    why_not = "no tag is in every citation";
    return suggested;
  });
  return {status, GetCapturedStderr(), surveys};
}

// Every name in the directory, hidden ones too, so a temporary file left behind makes a comparison
// fail. Sorted, because directory_iterator gives entries in no fixed order.
std::vector<std::string> Files(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each case pairs one bad option with two good operands, so that the option is the only reason to
// refuse. The last loop then does the reverse and gets the operands wrong, or leaves -w without
// its value.
TEST(ConvertTest, RefusesEachBadOptionBeforeTouchingAFile) {
  const std::vector<std::string> ops = {"download.txt", "out.csv"};
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the first line, word for word
  } cases[] = {
      {{"-l", "PMID,TI,,SO"}, "-l/--labels: label 3 is empty"},
      {{"-l", ""}, "-l/--labels: label 1 is empty"},
      {{"-l", "A,B,C,D,E,F,G,H,I,J,K,L,M"}, "-l/--labels: 13 labels; at most 12 are allowed"},
      {{"-l", "ABCDEFGHIJKLM"}, "-l/--labels: label 1 \"ABCDEFGHIJKLM\" is longer than 12 characters"},
      {{"-l", "PMID, TI"}, "-l/--labels: label 2 \" TI\" begins with a blank"},
      {{"-l", "PMID,TI", "-w", "2"}, "-l/--labels: label 1 \"PMID\" is longer than the label length 2 (-w)"},
      {{"-w", "13"}, "-w/--label-length: \"13\" is not a number from 0 to 12"},
      {{"-w", "-1"}, "-w/--label-length: \"-1\" is not a number from 0 to 12"},
      {{"--label-length=x"}, "-w/--label-length: \"x\" is not a number from 0 to 12"},
      {{"-c", "0"}, "-c/--data-column: \"0\" is not a number from 1 to 28"},
      {{"-c29"}, "-c/--data-column: \"29\" is not a number from 1 to 28"},
      {{"--data-column", "7", "-c", "7"}, "-c/--data-column: given more than once"},
      {{"-x"}, "-x: unknown option"},
      {{"--lables=PMID"}, "--lables: unknown option"},
      {{"--quiet=yes"}, "--quiet: takes no value"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that a file written by one case cannot show up in the
    // listing of the next.
    TempDir dir;
    dir.WriteFile("download.txt", kClean);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), ops.begin(), ops.end());
    // A usable suggestion is on offer, so a refusal cannot come from a survey that found nothing.
    const Outcome run = Convert(args, SuggestedParameters{4, 7, {"PMID", "TI"}});
    EXPECT_EQ(run.status, 2) << c.message;
    // The whole text is compared: one message, one usage line and nothing after them, even where
    // the arguments could be faulted twice.
    EXPECT_EQ(run.err, "citeweld: " + c.message + "\n" +
                           "usage: citeweld convert [--fields NAMES | -l TAGS] [OPTIONS] DOWNLOAD... OUTPUT\n");
    // Many cases leave out -w or -c and would need the survey. The count of 0 proves that the
    // given values are checked first: for PMID with -w 2 the clash is reported although -c is
    // still unknown.
    EXPECT_EQ(run.surveys, 0) << c.message;
    EXPECT_EQ(Files(dir), std::vector<std::string>{"download.txt"}) << c.message;
  }
  // Operands and a value left at the end.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"download.txt"}, {"a", "b", "c"}, {"download.txt", "out.csv", "-w"}}) {
    TempDir dir;
    dir.WriteFile("download.txt", kClean);
    const Outcome run = Convert(args);
    EXPECT_EQ(run.status, 2) << args.size();
    EXPECT_EQ(Files(dir), std::vector<std::string>{"download.txt"});
  }
}

// The counterpart of the refusals above: here the clash can only be seen after the survey. TITLE
// has 5 characters, no -w was given to measure it against, and the survey then brings a length of
// 4.
TEST(ConvertTest, SurveyedValuesThatContradictTheGivenOnesAreRefused) {
  TempDir dir;
  dir.WriteFile("download.txt", kClean);
  const Outcome run = Convert({"-l", "PMID,TITLE", "download.txt", "out.csv"},
                          SuggestedParameters{4, 7, {"PMID", "TI"}});
  EXPECT_EQ(run.status, 2);
  // Only this part is searched for. It must name the survey as the source of -w and -c, since the
  // user typed neither.
  EXPECT_NE(run.err.find("label 2 \"TITLE\" is longer than the label length 4 (-w, -c from the "
                         "survey of the download)"),
            std::string::npos)
      << run.err;
  // The survey had already run by then, but the refusal still comes before any output is made.
  EXPECT_FALSE(dir.Exists("out.csv"));
}

// Given values win over suggested ones. The survey offers four labels, but -l names three, so SO
// gets no field in the first output; the second run gives no values and takes all four.
TEST(ConvertTest, TakesTheValuesLeftOutFromTheSurveyAndSaysWhich) {
  TempDir dir;
  dir.WriteFile("download.txt", kClean);
  const Outcome run = Convert({"-l", "PMID,TI,AU", "download.txt", "out.csv"},
                          SuggestedParameters{4, 7, {"PMID", "TI", "AU", "SO"}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.surveys, 1);
  // Without -q the account follows, so only the first line is compared here.
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
            "citeweld: using -w 4 -c 7 -l PMID,TI,AU (-w, -c from the survey)");
  // Data starts at column 7, so the six characters of "TI  - " fall away. The next line has blanks
  // in place of a label and joins the title with one blank between.
  EXPECT_EQ(dir.ReadFile("out.csv"), "\"1\",\"Title one continued\",\"Author one\"\r\n");

  const Outcome suggested = Convert({"-q", "download.txt", "all.csv"},
                                SuggestedParameters{4, 7, {"PMID", "TI", "AU", "SO"}});
  EXPECT_EQ(suggested.status, 0);
  EXPECT_EQ(suggested.err, "citeweld: using -w 4 -c 7 -l PMID,TI,AU,SO (-w, -c, -l from the survey)\n")
      << "-q leaves only the values used";
  EXPECT_EQ(dir.ReadFile("all.csv"),
            "\"1\",\"Title one continued\",\"Author one\",\"Source one\"\r\n");
}

TEST(ConvertTest, WithoutASuggestionNothingIsWritten) {
  TempDir dir;
  dir.WriteFile("download.txt", kClean);
  const Outcome run = Convert({"download.txt", "out.csv"});
  // Status 1, not 2, and no usage line: the arguments were in order, the download just gave
  // nothing to go by.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "citeweld: download.txt: no parameters to suggest: no tag is in every citation; give "
            "-l, -w and -c\n");
  EXPECT_EQ(Files(dir), std::vector<std::string>{"download.txt"});
}

TEST(ConvertTest, FailuresGiveOneLineInTheProgramsOwnMessages) {
  TempDir dir;
  dir.WriteFile("download.txt", kClean);
  // Stands for an earlier result of the user's. Every failure below has to leave these bytes as
  // they are.
  dir.WriteFile("out.csv", "precious");
  // All three values are given, so no survey is asked and the failures come from opening the
  // files.
  const std::vector<std::string> params = {"-l", "PMID,TI", "-w", "4", "-c", "7"};
  struct Case {
    std::string download, output, err;
  } cases[] = {
      {"missing.txt", "out.csv", "citeweld: missing.txt: File Not Found (error 53)\n"},
      {"nodir/download.txt", "out.csv", "citeweld: nodir/download.txt: Invalid Path Name (error 76)\n"},
      {"download.txt", "nodir/out.csv", "citeweld: nodir/out.csv: Invalid Path Name (error 76)\n"},
      {".", "out.csv", "citeweld: .: Invalid Path Name (error 75)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = params;
    args.push_back(c.download);
    args.push_back(c.output);
    const Outcome run = Convert(args);
    EXPECT_EQ(run.status, 1) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(dir.ReadFile("out.csv"), "precious");
    // The listing also shows that no half-written temporary file stays behind, even when it is the
    // output that fails.
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"download.txt", "out.csv"}));
  }
}

// Names holding a terminal's title sequence reach the messages quoted.
TEST(ConvertTest, NamesWithControlCharactersAreQuotedInEveryMessage) {
  TempDir dir;
  // A hex escape in C++ runs on for as long as hex digits follow; the ']' and the '.' end these
  // two. In the messages they appear as three octal digits, so 0x1b becomes \033 and 0x07 becomes
  // \007.
  const std::string name = "d\x1b]0;x\x07.txt";
  dir.WriteFile(name, kClean);
  struct Case {
    std::vector<std::string> args;
    std::string err;  // a line of what is written to standard error
  } cases[] = {
      {{"-l", "PMID,TI", "-w", "4", "-c", "7", name, "o\x1b.csv"},
       "citeweld: 1 row written to $'o\\033.csv' for 1 record; 6 lines read, 3 kept, 3 left out\n"},
      {{"-l", "PMID,TI", "-w", "4", "-c", "7", "no" + name, "out.csv"},
       "citeweld: $'nod\\033]0;x\\007.txt': File Not Found (error 53)\n"},
      {{"-l", "PMID,TI", "-w", "4", "-c", "7", name, "nodir\x1b/out.csv"},
       "citeweld: $'nodir\\033/out.csv': Invalid Path Name (error 76)\n"},
      {{name, "out.csv"},
       "citeweld: $'d\\033]0;x\\007.txt': no parameters to suggest: no tag is in every citation; "
       "give -l, -w and -c\n"},
      {{"-l", "PMID,TI", "-w", "4", "-c", "7", name, name},
       "citeweld: $'d\\033]0;x\\007.txt': is the same file as the download "
       "$'d\\033]0;x\\007.txt'; nothing was written\n"},
      {{"--\x1b]0;x", "a", "b"}, "citeweld: $'--\\033]0;x': unknown option\n"},
      {{"a", "b", "c\x1b"}, "citeweld: convert: too many operands: $'c\\033'\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Convert(c.args);
    // Searched for, not compared whole, because some of these runs write further lines, such as
    // the usage.
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.err << "\n" << run.err;
    // Covers all of the output, not just the line looked for: no raw escape or bell byte may reach
    // the terminal by any message.
    EXPECT_EQ(run.err.find_first_of("\x1b\x07"), std::string::npos) << c.err;
  }
}

TEST(ConvertTest, RefusesAnOutputThatIsTheDownload) {
  TempDir dir;
  dir.WriteFile("download.txt", kClean);
  // A hard link has a path of its own and nothing in it points back to download.txt, so comparing
  // names, even resolved ones, would miss it. The files themselves must be compared.
  std::filesystem::create_hard_link(dir.path() / "download.txt", dir.path() / "hard.txt");
  std::filesystem::create_symlink(dir.path() / "download.txt", dir.path() / "soft.txt");
  for (const char* output : {"download.txt", "./download.txt", "hard.txt", "soft.txt"}) {
    const Outcome run = Convert({"-l", "PMID,TI", "-w", "4", "-c", "7", "download.txt", output});
    EXPECT_EQ(run.status, 2) << output;
    EXPECT_NE(run.err.find("is the same file as the download"), std::string::npos) << run.err;
    // Checked after each refusal, since opening the output for writing would already have emptied
    // the download.
    EXPECT_EQ(dir.ReadFile("download.txt"), kClean) << output;
  }
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"download.txt", "hard.txt", "soft.txt"}));
  // Devices are no download to lose.
  EXPECT_EQ(Convert({"-q", "-l", "PMID", "-w", "4", "-c", "7", "/dev/null", "/dev/null"}).status, 0);
}

TEST(ConvertTest, ReplacesAnExistingOutputKeepingItsModeAndLeavesNoTemporaryFile) {
  TempDir dir;
  dir.WriteFile("download.txt", kClean);
  dir.WriteFile("out.csv", "old");
  ::chmod((dir.path() / "out.csv").c_str(), 0640);
  const Outcome run = Convert({"-q", "-l", "PMID", "-w", "4", "-c", "7", "download.txt", "out.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.ReadFile("out.csv"), "\"1\"\r\n");
  // The mode was set with chmod, which the umask does not touch. 0640 differs from the 0644 that a
  // new file gets under the common umask 022, so a replacement that did not copy the mode would be
  // noticed.
  EXPECT_EQ(std::filesystem::status(dir.path() / "out.csv").permissions(),
            std::filesystem::perms(0640));
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"download.txt", "out.csv"}));
}

// Standard input and output, through descriptors 0 and 1 put in place for
// the call.
TEST(ConvertTest, ReadsStandardInputAndWritesStandardOutput) {
  TempDir dir;
  dir.WriteFile("download.txt", kClean);
  // Both descriptors are saved before the first redirect and put back after the second run. The
  // checks wait until then, because gtest reports failures on standard output and would otherwise
  // write them into stdout.csv.
  const int saved_in = ::dup(STDIN_FILENO);
  const int saved_out = ::dup(STDOUT_FILENO);
  // Puts a file in place of descriptor `fd`. dup2 makes a second descriptor for the open file, so
  // the first can be closed at once; the mode 0644 counts only when O_CREAT is among the flags.
  const auto redirect = [](const char* name, int flags, int fd) {
    const int file = ::open(name, flags, 0644);
    ::dup2(file, fd);
    ::close(file);
  };
  redirect("download.txt", O_RDONLY, STDIN_FILENO);
  redirect("stdout.csv", O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
  const Outcome given = Convert({"-q", "-l", "PMID,TI", "-w", "4", "-c", "7", "-", "-"});
  // Standard input again, now with the values from a survey of its copy.
  redirect("download.txt", O_RDONLY, STDIN_FILENO);
  std::string surveyed_text;
  int surveys = 0;
  CaptureStderr();
  // Called directly and not through Convert, whose callback ignores the path. This one reads the
  // file it is given while the survey is going on, without relying on the copy to outlast the
  // call.
  const int surveyed = RunConvertWith({"--form-rules", "-", "surveyed.csv"}, [&](const std::string& path,
                                                                 std::string&) {
    ++surveys;
    std::ifstream in(path, std::ios::binary);
    surveyed_text.assign(std::istreambuf_iterator<char>(in), {});
    return std::optional<SuggestedParameters>(SuggestedParameters{4, 7, {"PMID", "TI"}});
  });
  const std::string err = GetCapturedStderr();
  ::dup2(saved_in, STDIN_FILENO);
  ::dup2(saved_out, STDOUT_FILENO);
  ::close(saved_in);
  ::close(saved_out);
  EXPECT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(dir.ReadFile("stdout.csv"), "\"1\",\"Title one continued\"\r\n");
  EXPECT_EQ(surveyed, 0) << err;
  EXPECT_EQ(surveys, 1);
  EXPECT_EQ(surveyed_text, kClean) << "the survey reads a copy of standard input";
  // The conversion gets the full text too, although the survey has read it first.
  EXPECT_EQ(dir.ReadFile("surveyed.csv"), "\"1\",\"Title one continued\"\r\n");
  // Of the six lines of kClean, PMID, TI and the continuation are kept; AU, SO and the blank line
  // are left out.
  EXPECT_NE(err.find("citeweld: 1 row written to surveyed.csv for 1 record; 6 lines read, 3 kept, 3 left out"),
            std::string::npos)
      << err;
}

TEST(ConvertTest, TheAccountWarnsOfEachFault) {
  // Citation 2 lacks the last label SO and runs into citation 3 (its title
  // joins the next one's); the abstract (AB) and the copyright line (CI),
  // not listed, continue on lines that join the title; the row of citations
  // 2 and 3 has no author.
  const char download[] =
      "PMID- 1\n"
      "TI  - Title one\n"
      "AB  - Abstract one\n"
      "      goes on\n"
      "      and on\n"
      "AU  - Author one\n"
      "SO  - Source one\n"
      "\n"
      "PMID- 2\n"
      "TI  - Title two\n"
      "\n"
      "PMID- 3\n"
      "TI  - Title three\n"
      "CI  - Copyright\n"
      "      reserved\n"
      "SO  - Source three\n"
      "\n"
      "PMID- 4\n"
      "TI  - Title four\n"
      "AU  - Author four\n"
      "SO  - Source four\n";
  TempDir dir;
  dir.WriteFile("my download.txt", download);
  const Outcome run =
      Convert({"-l", "PMID,TI,AU,SO", "-w", "4", "-c", "7", "my download.txt", "out.csv"});
  EXPECT_EQ(run.status, 0) << "warnings or not";
  // A row ends at the last label, SO, so four records give three rows. In row 2 the two titles are
  // joined by " ; ", while the first field holds only the later number, 3. Where an unlisted line
  // lies between a title and the continuation that joins it, two blanks stand between them, not
  // one.
  EXPECT_EQ(dir.ReadFile("out.csv"),
            "\"1\",\"Title one  goes on and on\",\"Author one\",\"Source one\"\r\n"
            "\"3\",\"Title two ; Title three  reserved\",\"\",\"Source three\"\r\n"
            "\"4\",\"Title four\",\"Author four\",\"Source four\"\r\n");
  EXPECT_EQ(run.err,
            "citeweld: 3 rows written to out.csv for 4 records; 21 lines read, 16 kept, 5 left "
            "out\n"
            "citeweld: warning: 1 record ran into the row before (line 12): the record before "
            "lacked the last label SO, so it ran into the next one\n"
            "citeweld: warning: TI holds text of AB in 1 row (row 1): lines of tags that are not "
            "listed join the field before them; list them, or end the list before them\n"
            "citeweld: empty, as the records have no text for the tag: AU in 1 row\n");
}

}  // namespace
}  // namespace citeweld
