// The command line run as a process the way careless or hostile scripts
// run it: signals ignored at start.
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

const char kDownload[] =
    "PMID- 1\nTI  - One\n      goes on\nAU  - A\n\n"
    "PMID- 2\nTI  - Two\nAU  - B\n\n"
    "PMID- 3\nTI  - Three\nAU  - C\n";
const char kCsv[] =
    "\"1\",\"One goes on\",\"A\"\r\n"
    "\"2\",\"Two\",\"B\"\r\n"
    "\"3\",\"Three\",\"C\"\r\n";

std::vector<std::string> Convert(const std::string& download, const std::string& output) {
  return {"convert", "-q", "-l", "PMID,TI,AU", "-w", "4", "-c", "7", download, output};
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Waits until `dir` holds an entry whose name contains `part`.
bool AppearsIn(const fs::path& dir, const std::string& part) {
  for (int i = 0; i < 500; ++i) {
    for (const std::string& name : Names(dir)) {
      if (name.find(part) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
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
