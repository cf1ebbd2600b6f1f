// The command line run as a process the way careless or hostile scripts
// run it: outputs that are descriptors it holds, closed standard
// descriptors, and signals ignored at start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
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

const char kDownload[] =
    "PMID- 1\nTI  - One\n      goes on\nAU  - A\n\n"
    "PMID- 2\nTI  - Two\nAU  - B\n\n"
    "PMID- 3\nTI  - Three\nAU  - C\n";
const char kCsv[] =
    "\"1\",\"One goes on\",\"A\"\r\n"
    "\"2\",\"Two\",\"B\"\r\n"
    "\"3\",\"Three\",\"C\"\r\n";

std::vector<std::string> Convert(const std::string& download, const std::string& output) {
  return {"convert", "--form-rules", "-q", "-l", "PMID,TI,AU", "-w", "4", "-c", "7", download, output};
}



// An OUTPUT that names a descriptor the process holds is written into that
// descriptor, which stays where the shell left it, as with "-".
TEST(HostileUseTest, AnOutputThatIsAHeldDescriptorIsWrittenIntoIt) {
  struct Case {
    const char* what;
    std::string output;
    int flags;           // how the test opens the file that is standard output
    std::string before;  // written by the test before the program runs
    std::string after;   // written through the same descriptor after it
  } cases[] = {
      {"appending to a log", "/dev/stdout", O_APPEND, "old log\n", ""},
      {"between two writes of a shell group", "/dev/stdout", 0, "a\n", "b\n"},
      {"/dev/fd/1", "/dev/fd/1", O_APPEND, "old log\n", ""},
      {"/proc/self/fd/1", "/proc/self/fd/1", O_APPEND, "old log\n", ""},
      {"a link to /dev/stdout", "link.csv", O_APPEND, "old log\n", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.WriteFile("download.txt", kDownload);
    fs::create_symlink("/dev/stdout", dir.path() / "link.csv");
    const int log = ::open("log.csv", O_WRONLY | O_CREAT | O_TRUNC | c.flags, 0644);
    testing::WriteAll(log, c.before);
    ProgramRun run;
    run.args = Convert("download.txt", c.output);
    run.stdin_file = "/dev/null";
    run.stdout_fd = log;
    const Ended ended = RunProgram(run);
    testing::WriteAll(log, c.after);
    ::close(log);
    EXPECT_EQ(ended.status, 0) << c.what << ": " << ended.err;
    EXPECT_EQ(dir.ReadFile("log.csv"), c.before + kCsv + c.after) << c.what;
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"download.txt", "link.csv", "log.csv"}))
        << c.what;
  }
}

TEST(HostileUseTest, ADescriptorThatIsNotOpenForWritingIsRefused) {
  TempDir dir;
  dir.WriteFile("download.txt", kDownload);
  struct Case {
    std::string output, err;
  } cases[] = {
      {"/dev/fd/7", "citeweld: /dev/fd/7: File Not Found (error 53)\n"},  // not open
      {"/dev/stdin", "citeweld: /dev/stdin: Invalid Path Name (error 75)\n"},  // open for reading
  };
  for (const Case& c : cases) {
    ProgramRun run;
    run.args = Convert("download.txt", c.output);
    run.stdin_file = "/dev/null";
    const Ended ended = RunProgram(run);
    EXPECT_EQ(ended.status, 1) << c.output;
    EXPECT_EQ(ended.err, c.err);
    EXPECT_EQ(dir.ReadFile("download.txt"), kDownload) << c.output;
  }
}

// A standard descriptor that is closed at start is opened on /dev/null, so
// that no file the program opens takes its place and receives its messages.
TEST(HostileUseTest, ClosedStandardDescriptorsHarmNoFile) {
  struct Case {
    const char* what;
    std::vector<int> closed;
    std::vector<std::string> args;
    std::string stdin_file;
    std::string out;  // what standard output (a pipe) receives
  } cases[] = {
      {"standard error closed, the values from a survey of standard input", {2},
       {"convert", "--form-rules", "-", "out.csv"}, "download.txt", ""},
      {"standard error closed, the output a pipe by name", {2},
       {"convert", "--form-rules", "-l", "PMID,TI,AU", "-w", "4", "-c", "7", "-", "/dev/stdout"},
       "download.txt", kCsv},
      {"standard output closed while the survey prints", {1}, {"survey", "download.txt"},
       "/dev/null", ""},
      {"standard input closed", {0}, Convert("download.txt", "out.csv"), "/dev/null", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.WriteFile("download.txt", kDownload);
    ProgramRun run;
    run.args = c.args;
    run.stdin_file = c.stdin_file;
    run.closed = c.closed;
    const Ended ended = RunProgram(run);
    EXPECT_EQ(ended.status, 0) << c.what << ": " << ended.err;
    EXPECT_EQ(ended.out, c.out) << c.what;
    EXPECT_EQ(dir.ReadFile("download.txt"), kDownload) << c.what;
    if (dir.Exists("out.csv")) {
      EXPECT_EQ(dir.ReadFile("out.csv"), kCsv) << c.what;
    }
  }
}

// Under nohup, or in a background job, the signals ignored at start stay
// ignored: the conversion goes on and completes.
TEST(HostileUseTest, ASignalIgnoredAtStartStaysIgnored) {
  for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT}) {
    TempDir dir;
    ProgramRun run;
    run.args = Convert("-", "out.csv");
    run.ignored = {SIGHUP, SIGINT, SIGQUIT};
    testing::Child child = StartProgram(run);
    testing::WriteAll(child.in, std::string(kDownload).substr(0, 20));
    // Standard input stays open: the conversion waits for more, with its
    // signal handling in place.
    EXPECT_TRUE(AppearsIn(dir.path(), ".out.csv.citeweld-")) << strsignal(signal_number);
    ::kill(child.pid, signal_number);
    testing::WriteAll(child.in, std::string(kDownload).substr(20));
    const Ended ended = FinishProgram(child);
    EXPECT_EQ(ended.status, 0) << strsignal(signal_number) << ": " << ended.err;
    EXPECT_EQ(dir.ReadFile("out.csv"), kCsv) << strsignal(signal_number);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.csv"}) << strsignal(signal_number);
  }
}

}  // namespace
}  // namespace citeweld
