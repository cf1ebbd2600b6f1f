// The built program run as a process: the usage, a full disk, a read
// error, signals in the middle of a conversion and the progress line on a
// terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/program_run.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::Names;
using testing::AppearsIn;

using testing::kCitation;
using testing::Repeated;

// Without the account (-q), so that standard input streams through the
// passes; the account's judge would read a copy of it.
const std::vector<std::string> kParameters = {"convert", "--form-rules", "-q", "-l", "PMID,TI,AU",
                                              "-w", "4", "-c", "7"};

struct Child {
  pid_t pid = -1;
  int stdin_fd = -1;   // our end of its standard input, when piped
  int stderr_fd = -1;  // our end of its standard error
};

struct Launch {
  std::vector<std::string> args;
  std::string stdin_file;            // else a pipe
  rlim_t file_size_limit = RLIM_INFINITY;
  bool stderr_terminal = false;      // a pseudo-terminal, else a pipe
  std::string tmpdir;
};

Child Start(const Launch& launch) {
  int in[2] = {-1, -1};
  if (launch.stdin_file.empty()) {
    EXPECT_EQ(::pipe(in), 0);
  }
  int err_parent = -1, err_child = -1;
  if (launch.stderr_terminal) {
    EXPECT_EQ(::openpty(&err_parent, &err_child, nullptr, nullptr, nullptr), 0);
  } else {
    int err[2];
    EXPECT_EQ(::pipe(err), 0);
    err_parent = err[0];
    err_child = err[1];
  }
  std::vector<std::string> argv_text = {CITEWELD_PROGRAM_PATH};
  argv_text.insert(argv_text.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (launch.stdin_file.empty()) {
      ::dup2(in[0], STDIN_FILENO);
    } else {
      const int file = ::open(launch.stdin_file.c_str(), O_RDONLY);
      ::dup2(file, STDIN_FILENO);
    }
    ::dup2(err_child, STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    if (launch.file_size_limit != RLIM_INFINITY) {
      const rlimit limit{launch.file_size_limit, launch.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (!launch.tmpdir.empty()) ::setenv("TMPDIR", launch.tmpdir.c_str(), 1);
    for (int fd = 3; fd < 256; ++fd) ::close(fd);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (in[0] >= 0) ::close(in[0]);
  ::close(err_child);
  return {pid, in[1], err_parent};
}

// Everything the child wrote to standard error, until it closes it.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;  // a pseudo-terminal says EIO once the child is gone
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

struct Ended {
  int status;  // exit status, or -1 when killed by a signal
  std::string err;
};

Ended Finish(Child& child) {
  if (child.stdin_fd >= 0) ::close(child.stdin_fd);
  const std::string err = ReadAll(child.stderr_fd);
  ::close(child.stderr_fd);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

Ended RunProgram(const Launch& launch) {
  Child child = Start(launch);
  return Finish(child);
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    ASSERT_GT(n, 0);
    done += static_cast<std::size_t>(n);
  }
}



TEST(ConvertProgramTest, UsageAndHelp) {
  const Ended unknown = RunProgram({{"--bogus"}, "/dev/null", RLIM_INFINITY, false, ""});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err.rfind("usage: citeweld [--help | --version]\n", 0), 0u) << unknown.err;
  EXPECT_EQ(RunProgram({{"convert"}, "/dev/null", RLIM_INFINITY, false, ""}).status, 2);
  EXPECT_EQ(RunProgram({{"convert", "--help"}, "/dev/null", RLIM_INFINITY, false, ""}).status, 0);
}

TEST(ConvertProgramTest, AFullDiskLeavesTheOutputAsItWasAndNoFileBehind) {
  TempDir dir;
  fs::create_directory(dir.path() / "tmp");
  dir.WriteFile("download.txt", Repeated(4 << 20));
  dir.WriteFile("out.csv", "precious");
  std::vector<std::string> args = kParameters;
  args.insert(args.end(), {"download.txt", "out.csv"});
  // The output outgrows a file-size limit of 1 MiB: EFBIG, a full disk.
  const Ended ended = RunProgram({args, "/dev/null", 1 << 20, false, (dir.path() / "tmp").string()});
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.err, "citeweld: out.csv: Disk is full.  Delete files before using CITEWELD (error 61)\n");
  EXPECT_EQ(dir.ReadFile("out.csv"), "precious");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"download.txt", "out.csv", "tmp"}));
  EXPECT_TRUE(Names(dir.path() / "tmp").empty());

  // A device that is full when the output is written.
  args.back() = "/dev/full";
  const Ended full = RunProgram({args, "/dev/null", RLIM_INFINITY, false, (dir.path() / "tmp").string()});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "citeweld: /dev/full: Disk is full.  Delete files before using CITEWELD (error 61)\n");
}

std::string Sample(const std::string& name) {
  return (fs::path(CITEWELD_SAMPLES_DIR) / name).string();
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A download small enough for one buffer: the output fails only when the
// last bytes are written, and the failure still ends the command.
TEST(ConvertProgramTest, AFullDiskAtTheLastWriteIsReported) {
  const std::string full = "Disk is full.  Delete files before using CITEWELD (error 61)\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool stdout_full;  // standard output is /dev/full
    std::string err;   // the last line of standard error
  } cases[] = {
      {"convert to /dev/full", {"convert", "-l", "TI", "-", "/dev/full"}, false,
       "citeweld: /dev/full: " + full},
      {"convert to /dev/full, JSON Lines",
       {"convert", "-l", "TI", "--format", "jsonl", "-", "/dev/full"}, false,
       "citeweld: /dev/full: " + full},
      {"convert to standard output", {"convert", "-l", "TI", "-", "-"}, true,
       "citeweld: standard output: " + full},
      {"convert --form-rules to /dev/full",
       {"convert", "--form-rules", "-l", "TY,TI", "-w", "4", "-c", "7", "-", "/dev/full"}, false,
       "citeweld: /dev/full: " + full},
      {"survey", {"survey", Sample("ris-sciencedirect-jabref.ris")}, true,
       "citeweld: standard output: " + full},
      {"survey --json", {"survey", "--json", Sample("ris-sciencedirect-jabref.ris")}, true,
       "citeweld: standard output: " + full},
  };
  for (const Case& c : cases) {
    const int dev_full = ::open("/dev/full", O_WRONLY);
    testing::ProgramRun run;
    run.args = c.args;
    run.stdin_file = Sample("ris-sciencedirect-jabref.ris");
    if (c.stdout_full) run.stdout_fd = dev_full;
    const testing::Ended ended = testing::RunProgram(run);
    ::close(dev_full);
    EXPECT_EQ(ended.status, 1) << c.what << ": " << ended.err;
    const std::size_t last = ended.err.rfind('\n', ended.err.size() - 2);
    EXPECT_EQ(ended.err.substr(last == std::string::npos ? 0 : last + 1), c.err) << c.what;
  }
}

// Standard input that fails after its first bytes: a socket whose other end
// went away with data unread, so that reading goes on to ECONNRESET once
// the bytes sent are read. The failure reaches the command's status and
// message; nothing is written.
TEST(ConvertProgramTest, AReadErrorInTheMiddleOfStandardInputIsReported) {
  const std::string download = FileText(Sample("medline-biopython-2.txt")).substr(0, 5000);
  const std::string failed = "standard input: Device I/O error (error 57)\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;  // the last line of standard error
  } cases[] = {
      {"the reading by tag, read ahead",
       {"convert", "-l", "PMID,TI", "-w", "4", "-c", "7", "--opener", "PMID", "-", "out.csv"},
       "citeweld: " + failed},
      {"the reading by tag, copied for the survey", {"convert", "-l", "PMID,TI", "-", "out.csv"},
       "citeweld: " + failed},
      {"the form's rules, without the account",
       {"convert", "--form-rules", "-q", "-l", "PMID,TI", "-w", "4", "-c", "7", "-", "out.csv"},
       "citeweld: " + failed},
      {"the form's rules, copied for the judge",
       {"convert", "--form-rules", "-l", "PMID,TI", "-w", "4", "-c", "7", "-", "out.csv"},
       "citeweld: " + failed},
      {"the survey", {"survey", "-"}, "citeweld: -: Device I/O error (error 57)\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directory(dir.path() / "tmp");
    dir.WriteFile("out.csv", "precious");
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    // A byte that ends[0] never reads, so that closing it resets the other end.
    testing::WriteAll(ends[1], "x");
    testing::WriteAll(ends[0], download);
    ::close(ends[0]);
    testing::ProgramRun run;
    run.args = c.args;
    run.stdin_fd = ends[1];
    run.tmpdir = (dir.path() / "tmp").string();
    const testing::Ended ended = testing::RunProgram(run);
    ::close(ends[1]);
    EXPECT_EQ(ended.status, 1) << c.what << ": " << ended.err;
    const std::size_t last = ended.err.rfind('\n', ended.err.size() - 2);
    EXPECT_EQ(ended.err.substr(last == std::string::npos ? 0 : last + 1), c.err) << c.what;
    EXPECT_EQ(ended.out, "") << c.what;
    EXPECT_EQ(dir.ReadFile("out.csv"), "precious") << c.what;
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"out.csv", "tmp"})) << c.what;
    EXPECT_TRUE(Names(dir.path() / "tmp").empty()) << c.what;
  }
}

TEST(ConvertProgramTest, AFailingOutputDoesNotWaitForTheRestOfStandardInput) {
  std::vector<std::string> args = kParameters;
  args.insert(args.end(), {"-", "/dev/full"});
  Child child = Start({args, "", RLIM_INFINITY, false, ""});
  // Enough for pass two to fill its output buffer, little enough for pass
  // one to read it all and wait for more. The program may stop reading
  // before all is written.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  const std::string download = Repeated(3 << 20);
  for (std::size_t done = 0; done < download.size();) {
    const ssize_t n = ::write(child.stdin_fd, download.data() + done, download.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
  // Standard input stays open; the program ends all the same.
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 500 && ended == 0; ++i) {
    ended = ::waitpid(child.pid, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ended, child.pid) << "still waiting for standard input";
  if (ended == 0) ::kill(child.pid, SIGKILL);
  ::close(child.stdin_fd);
  const std::string err = ReadAll(child.stderr_fd);
  ::close(child.stderr_fd);
  if (ended == 0) ::waitpid(child.pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(err, "citeweld: /dev/full: Disk is full.  Delete files before using CITEWELD (error 61)\n");
}

TEST(ConvertProgramTest, ASignalInTheMiddleLeavesTheOutputAsItWasAndNoFileBehind) {
  struct Case {
    int signal_number;
    bool survey;  // the values come from a survey, so standard input is copied first
  } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGUSR1, false},
               {SIGALRM, false}, {SIGINT, true}};
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directory(dir.path() / "tmp");
    dir.WriteFile("out.csv", "precious");
    std::vector<std::string> args =
        c.survey ? std::vector<std::string>{"convert", "--form-rules"} : kParameters;
    args.insert(args.end(), {"-", "out.csv"});
    Child child = Start({args, "", RLIM_INFINITY, false, (dir.path() / "tmp").string()});
    WriteAll(child.stdin_fd, Repeated(1 << 20));
    // Standard input stays open: the program waits for more in pass one
    // (or while copying it), with its temporary files in place.
    if (c.survey) {
      EXPECT_TRUE(AppearsIn(dir.path() / "tmp", "citeweld-"));
    } else {
      EXPECT_TRUE(AppearsIn(dir.path(), ".out.csv.citeweld-"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(child.pid, c.signal_number);
    const Ended ended = Finish(child);
    EXPECT_EQ(ended.status, 128 + c.signal_number) << ended.err;
    EXPECT_EQ(dir.ReadFile("out.csv"), "precious");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"out.csv", "tmp"}));
    EXPECT_TRUE(Names(dir.path() / "tmp").empty()) << Names(dir.path() / "tmp").front();
  }
}

TEST(ConvertProgramTest, AProgressLineOnlyOnATerminalAndErasedAtTheEnd) {
  struct Case {
    const char* reading;
    std::vector<std::string> args;
    const char* line;     // the start of the progress line
    const char* account;  // in the account's first line
  } cases[] = {
      {"the form's rules, the download copied for the judge",
       {"convert", "--form-rules", "-l", "PMID,TI,AU", "-w", "4", "-c", "7", "-", "out.csv"},
       "\rciteweld: copying the download to read it twice: ", "rows written to out.csv"},
      {"the reading by tag, streaming standard input",
       {"convert", "-l", "PMID,TI,AU", "-w", "4", "-c", "7", "--opener", "PMID", "-", "out.csv"},
       "\rciteweld: ", "records written to out.csv"},
  };
  for (const Case& c : cases) {
    for (const bool terminal : {true, false}) {
      TempDir dir;
      Child child = Start({c.args, "", RLIM_INFINITY, terminal, ""});
      const std::string download = Repeated(2 << 20);
      WriteAll(child.stdin_fd, download.substr(0, 1 << 20));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      WriteAll(child.stdin_fd, download.substr(1 << 20));
      const Ended ended = Finish(child);
      EXPECT_EQ(ended.status, 0) << c.reading << ": " << ended.err;
      const std::size_t line = ended.err.find(c.line);
      const std::size_t erased = ended.err.rfind("\r\033[K");
      const std::size_t account = ended.err.find(c.account);
      if (terminal) {
        EXPECT_NE(line, std::string::npos) << c.reading << ": " << ended.err;
        EXPECT_LT(erased, account) << c.reading << ": erased before the account";
      } else {
        EXPECT_EQ(ended.err.find('\r'), std::string::npos) << c.reading << ": " << ended.err;
        EXPECT_NE(account, std::string::npos) << c.reading;
      }
    }
  }
}

}  // namespace
}  // namespace citeweld
