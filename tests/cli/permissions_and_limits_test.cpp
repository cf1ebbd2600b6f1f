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
using testing::Names;
using testing::AppearsIn;

using testing::kCitation;
using testing::Repeated;


const std::vector<std::string> kGiven = {"convert", "--form-rules", "-q", "-l", "PMID,TI,AU", "-w", "4", "-c", "7"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A file the user may not write is refused before any work is done, as a
// shell's `>` refuses it, though the directory would allow a rename.
TEST(PermissionsTest, AnOutputTheUserMayNotWriteIsRefused) {
  if (const std::string why = testing::WhyNotAsNobody(); !why.empty()) GTEST_SKIP() << why;
  const std::string refused = "citeweld: out.csv: Invalid Path Name (error 75)\n";
  const std::string folder =
      "citeweld: out.csv: Invalid Path Name: the current folder must be writable to replace the "
      "file safely (through a new file beside it); \"-\" writes to standard output (error 75)\n";
  struct Case {
    const char* what;
    mode_t file_mode, directory_mode;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"a read-only file", 0444, 0777, With(kGiven, {"download.txt", "out.csv"}), refused},
      {"a read-only file, the values to come from a survey of standard input", 0444, 0777,
       {"convert", "--form-rules", "-", "out.csv"}, refused},
      {"a file in a directory the user may not write", 0666, 0555,
       With(kGiven, {"download.txt", "out.csv"}), folder},
      {"the same, read by tag", 0666, 0555, {"convert", "-q", "download.txt", "out.csv"}, folder},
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
    ::chmod(dir.path().c_str(), 0700);  // so that the directory can be removed
    EXPECT_EQ(ended.status, 1) << c.what;
    EXPECT_EQ(ended.err, c.err) << c.what;
    EXPECT_EQ(dir.ReadFile("out.csv"), "precious") << c.what;
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"download.txt", "out.csv", "tmp"}))
        << c.what;
    EXPECT_TRUE(Names(dir.path() / "tmp").empty()) << c.what;
  }
}

// The least address space in which the program starts at all (in steps of
// 256 KiB), so that a limit a little above it leaves no memory for work.
rlim_t StartingAddressSpace() {
  for (rlim_t limit = rlim_t{4} << 20; limit < (rlim_t{64} << 20); limit += rlim_t{256} << 10) {
    ProgramRun probe;
    probe.args = {"--version"};
    probe.stdin_file = "/dev/null";
    probe.limits = {{RLIMIT_AS, limit}};
    if (RunProgram(probe).status == 0) return limit;
  }
  return rlim_t{64} << 20;
}

// Without threads the work goes on in one; without memory it stops with
// error 7; either way it never aborts, and no copy of standard input stays.
TEST(LimitsTest, NoThreadNoMemoryAndAFullWorkDirectoryNeverAbort) {
  TempDir dir;
  // Large enough to be surveyed in parts, on threads of their own.
  dir.WriteFile("big.txt", Repeated(std::size_t{33} << 20));
  const rlim_t no_memory = StartingAddressSpace() + (rlim_t{2} << 20);
  // Every thread's stack is as large as the stack limit: none fits.
  const std::vector<std::pair<int, rlim_t>> no_thread = {{RLIMIT_STACK, rlim_t{1} << 30},
                                                         {RLIMIT_AS, rlim_t{512} << 20}};
  const std::string tmp = (dir.path() / "tmp").string();
  const std::string out_of_memory = ": Out of Memory. File Too Large. (error 7)\n";
  struct Case {
    const char* what;
    std::vector<std::pair<int, rlim_t>> limits;
    std::vector<std::string> args;
    std::string err;  // empty: all as without the limits
  } cases[] = {
      {"no thread, the survey", no_thread, {"survey", "big.txt"}, ""},
      {"no thread, a survey of standard input and both passes", no_thread,
       {"convert", "--form-rules", "-", "out.csv"}, ""},
      {"no thread, the reading by tag in chunks", no_thread,
       {"convert", "-l", "PMID,TI", "-w", "4", "-c", "7", "--opener", "PMID", "big.txt", "out.csv"},
       ""},
      {"no thread, a survey and the reading by tag in chunks", no_thread,
       {"convert", "big.txt", "out.csv"}, ""},
      {"no memory, the survey", {{RLIMIT_AS, no_memory}}, {"survey", "big.txt"},
       "citeweld: big.txt" + out_of_memory},
      {"no memory, a survey of standard input", {{RLIMIT_AS, no_memory}},
       {"convert", "--form-rules", "-", "out.csv"}, "citeweld: standard input" + out_of_memory},
      {"no memory, both passes", {{RLIMIT_AS, no_memory}}, With(kGiven, {"big.txt", "out.csv"}),
       "citeweld: big.txt" + out_of_memory},
      {"a file-size limit, the reading by tag in chunks", {{RLIMIT_FSIZE, 1 << 20}},
       {"convert", "-l", "PMID,TI", "-w", "4", "-c", "7", "--opener", "PMID", "big.txt", "out.csv"},
       "citeweld: out.csv: Disk is full.  Delete files before using CITEWELD (error 61)\n"},
      {"a file-size limit, the copy of standard input", {{RLIMIT_FSIZE, 1 << 20}},
       {"convert", "--form-rules", "-", "out.csv"},
       "citeweld: copy of standard input in " + tmp +
           ": Disk is full.  Delete files before using CITEWELD (error 61)\n"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir.path() / "tmp");
    fs::create_directory(dir.path() / "tmp");
    ProgramRun run;
    run.args = c.args;
    run.stdin_file = "big.txt";
    run.tmpdir = tmp;
    dir.WriteFile("out.csv", "precious");
    const Ended free = RunProgram(run);
    const std::string free_output = dir.ReadFile("out.csv");
    dir.WriteFile("out.csv", "precious");
    run.limits = c.limits;
    const Ended limited = RunProgram(run);
    EXPECT_EQ(limited.signal, 0) << c.what;
    if (c.err.empty()) {
      EXPECT_EQ(limited.status, 0) << c.what << ": " << limited.err;
      EXPECT_EQ(limited.err, free.err) << c.what;
      EXPECT_TRUE(limited.out == free.out) << c.what << ": the survey's report differs";
      EXPECT_TRUE(dir.ReadFile("out.csv") == free_output) << c.what << ": the output differs";
    } else {
      EXPECT_EQ(limited.status, 1) << c.what;
      EXPECT_EQ(limited.err, c.err) << c.what;
      EXPECT_EQ(dir.ReadFile("out.csv"), "precious") << c.what;
    }
    EXPECT_TRUE(Names(dir.path() / "tmp").empty()) << c.what << ": " << Names(dir.path() / "tmp")[0];
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"big.txt", "out.csv", "tmp"})) << c.what;
  }
}

// A device or FIFO copied for the survey is named as given in messages,
// not as standard input: here /dev/zero, whose copy fills the room a
// file-size limit leaves.
TEST(LimitsTest, ACopyOfADeviceIsNamedAfterIt) {
  TempDir dir;
  fs::create_directory(dir.path() / "tmp");
  dir.WriteFile("out.csv", "precious");
  const std::string tmp = (dir.path() / "tmp").string();
  ProgramRun run;
  run.args = {"convert", "/dev/zero", "out.csv"};
  run.stdin_file = "/dev/null";
  run.tmpdir = tmp;
  run.limits = {{RLIMIT_FSIZE, 1 << 20}};
  const Ended ended = RunProgram(run);
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.err, "citeweld: copy of /dev/zero in " + tmp +
                           ": Disk is full.  Delete files before using CITEWELD (error 61)\n");
  EXPECT_EQ(dir.ReadFile("out.csv"), "precious");
  EXPECT_TRUE(Names(dir.path() / "tmp").empty());
}

}  // namespace
}  // namespace citeweld
