// The dispatch of the program's arguments.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace citeweld {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// Runs the program's entry with made-up arguments. The cases with status 0 write to standard
// output alone, those with status 2 to standard error alone.
TEST(CommandLineTest, HelpVersionAndUsage) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_has;  // empty: nothing on standard output
    // Compared with the start of standard error; empty means nothing may be written there.
    std::string err_starts;
  } cases[] = {
      {{"--help"}, 0, "       citeweld convert [--fields NAMES | -l TAGS] [OPTIONS] DOWNLOAD... OUTPUT\n", ""},
      {{"--help"}, 0, "  survey   what a download holds", ""},
      {{"--version"}, 0, "citeweld 1.0\n", ""},
      {{"--help", "extra"}, 2, "", "usage: citeweld [--help | --version]\n       citeweld survey"},
      {{"bogus"}, 2, "", "usage: citeweld [--help | --version]\n"},
      {{"-l"}, 2, "", "usage: citeweld [--help | --version]\n"},
      {{"convert"}, 2, "", "citeweld: convert: needs a DOWNLOAD and an OUTPUT\nusage: citeweld convert"},
      {{"convert", "--help"}, 0, "Converts each DOWNLOAD", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"citeweld"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, which must not grow from here on. data() is
    // writable and ends in NUL, as argv needs.
    for (std::string& word : words) argv.push_back(word.data());
    // As for main, argv ends in a null pointer that the argument count leaves out.
    argv.push_back(nullptr);
    CaptureStdout();
    CaptureStderr();
    const int status = RunCommandLine(static_cast<int>(words.size()), argv.data());
    const std::string out = GetCapturedStdout();
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.args[0];
    if (c.out_has.empty()) {
      EXPECT_EQ(out, "") << c.args[0];
    } else {
      EXPECT_NE(out.find(c.out_has), std::string::npos) << out;
    }
    if (c.err_starts.empty()) {
      EXPECT_EQ(err, "");
    } else {
      // Searching backwards from position 0 can only match at the start, so this tests a prefix.
      EXPECT_EQ(err.rfind(c.err_starts, 0), 0u) << err;
    }
  }
}

}  // namespace
}  // namespace citeweld
