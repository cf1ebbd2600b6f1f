// The command line run as a process by a user who may not write its
// output, and under limits on memory, threads and file sizes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/program_run.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

namespace fs = std::filesystem;
using testing::Ended;
using testing::ProgramRun;
using testing::TempDir;

const char kCitation[] =
    "PMID- 12345678\n"
    "TI  - A title that goes on for a while\n"
    "      and continues here\n"
    "AU  - Author A\n"
    "SO  - Journal 1(2):3-4\n"
    "\n";

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<std::string> kGiven = {"convert", "-q", "-l", "PMID,TI,AU", "-w", "4", "-c", "7"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A file the user may not write is refused before any work is done, as a
// shell's `>` refuses it, though the directory would allow a rename.
TEST(PermissionsTest, AnOutputTheUserMayNotWriteIsRefused) {
  if (const std::string why = testing::WhyNotAsNobody(); !why.empty()) GTEST_SKIP() << why;
  const std::string refused = "citeweld: out.csv: Invalid Path Name (error 75)\n";
  struct Case {
    const char* what;
    mode_t file_mode, directory_mode;
    std::vector<std::string> args;
  } cases[] = {
      {"a read-only file", 0444, 0777, With(kGiven, {"download.txt", "out.csv"})},
      {"a read-only file, the values to come from a survey of standard input", 0444, 0777,
       {"convert", "-", "out.csv"}},
      {"a file in a directory the user may not write", 0666, 0755,
       With(kGiven, {"download.txt", "out.csv"})},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directory(dir.path() / "tmp");
    dir.WriteFile("download.txt", kCitation);
    dir.WriteFile("out.csv", "precious");
    ASSERT_EQ(::chmod("out.csv", c.file_mode), 0);
    ASSERT_EQ(::chmod("tmp", 0777), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), c.directory_mode), 0);
    ProgramRun run;
    run.args = c.args;
    run.stdin_file = "download.txt";
    run.tmpdir = (dir.path() / "tmp").string();
    run.as_nobody = true;
    const Ended ended = RunProgram(run);
    EXPECT_EQ(ended.status, 1) << c.what;
    EXPECT_EQ(ended.err, refused) << c.what;
    EXPECT_EQ(dir.ReadFile("out.csv"), "precious") << c.what;
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"download.txt", "out.csv", "tmp"}))
        << c.what;
    EXPECT_TRUE(Names(dir.path() / "tmp").empty()) << c.what;
  }
}

}  // namespace
}  // namespace citeweld
