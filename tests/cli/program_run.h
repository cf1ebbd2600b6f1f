#pragma once

// The built program run as a child process, with its standard streams,
// limits, signals and user set up as a case needs.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace citeweld::testing {

/// The user that cases which must not be root run as, when the test is root.
inline constexpr uid_t kNobody = 65534;

/// One MEDLINE citation, with a continuation line; repeated to make
/// downloads of any size.
inline constexpr char kCitation[] =
    "PMID- 12345678\n"
    "TI  - A title that goes on for a while\n"
    "      and continues here\n"
    "AU  - Author A\n"
    "SO  - Journal 1(2):3-4\n"
    "\n";

/// The names in `dir`, sorted.
inline std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// Waits (up to 5 s) until `dir` holds an entry whose name contains `part`.
inline bool AppearsIn(const std::filesystem::path& dir, const std::string& part) {
  for (int i = 0; i < 500; ++i) {
    for (const std::string& name : Names(dir)) {
      if (name.find(part) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

/// Whole citations, `bytes` or a little more.
inline std::string Repeated(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + sizeof kCitation);
  while (text.size() < bytes) text += kCitation;
  return text;
}
/// Exit statuses of the child before the program runs.
inline constexpr int kNoSwitch = 125;  // the user could not be switched
inline constexpr int kNoExec = 126;    // the program could not be started

struct ProgramRun {
  std::vector<std::string> args;
  std::string stdin_file;     // else a pipe that the test writes (Child::in)
  int stdin_fd = -1;          // a descriptor of the test's, before stdin_file
  int stdout_fd = -1;         // a descriptor of the test's, else a pipe read into Ended::out
  std::vector<int> closed;    // standard descriptors closed before the start
  std::vector<std::pair<int, rlim_t>> limits;  // set in the child
  std::vector<int> ignored;   // signals ignored before the start
  std::string tmpdir;
  bool as_nobody = false;     // as kNobody when the test runs as root
};

struct Child {
  pid_t pid = -1;
  int in = -1;   // our end of its standard input, when piped
  int out = -1;  // our end of its standard output, when piped
  int err = -1;  // our end of its standard error
};

struct Ended {
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;   // the signal that ended it
  std::string out, err;
};

// The child's side of the start; never returns.
[[noreturn]] inline void BecomeProgram(const ProgramRun& run, int in, int out, int err,
                                       std::vector<char*>& argv) {
  const int input = run.stdin_fd >= 0         ? run.stdin_fd
                    : run.stdin_file.empty() ? in
                                             : ::open(run.stdin_file.c_str(), O_RDONLY);
  ::dup2(input, STDIN_FILENO);
  ::dup2(run.stdout_fd >= 0 ? run.stdout_fd : out, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  for (int fd = 3; fd < 256; ++fd) ::close(fd);
  for (const int fd : run.closed) ::close(fd);
  for (const int signal_number : run.ignored) ::signal(signal_number, SIG_IGN);
  if (!run.tmpdir.empty()) ::setenv("TMPDIR", run.tmpdir.c_str(), 1);
  if (run.as_nobody && ::geteuid() == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(kNoSwitch);
    }
  }
  for (const auto& [resource, value] : run.limits) {
    const rlimit limit{value, value};
    ::setrlimit(resource, &limit);
  }
  ::execv(argv[0], argv.data());
  ::_exit(kNoExec);
}

inline Child StartProgram(const ProgramRun& run) {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (run.stdin_file.empty() && run.stdin_fd < 0) {
    EXPECT_EQ(::pipe(in), 0);
  }
  if (run.stdout_fd < 0) {
    EXPECT_EQ(::pipe(out), 0);
  }
  EXPECT_EQ(::pipe(err), 0);
  std::vector<std::string> argv_text = {CITEWELD_PROGRAM_PATH};
  argv_text.insert(argv_text.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) BecomeProgram(run, in[0], out[1], err[1], argv);
  for (const int fd : {in[0], out[1], err[1]}) {
    if (fd >= 0) ::close(fd);
  }
  return {pid, in[1], out[0], err[0]};
}

/// Closes the child's standard input, reads its output and errors until
/// it closes them, and waits for it.
inline Ended FinishProgram(Child& child) {
  if (child.in >= 0) ::close(child.in);
  Ended ended;
  std::vector<std::pair<int, std::string*>> open;
  if (child.out >= 0) open.emplace_back(child.out, &ended.out);
  open.emplace_back(child.err, &ended.err);
  while (!open.empty()) {
    std::vector<pollfd> fds;
    for (const auto& [fd, text] : open) fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) break;
    for (std::size_t i = fds.size(); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        open[i].second->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  return ended;
}

inline Ended RunProgram(const ProgramRun& run) {
  Child child = StartProgram(run);
  return FinishProgram(child);
}

inline void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    ASSERT_GT(n, 0);
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

/// Empty when the program can run as kNobody (or the test is not root),
/// else why not, for the message of a skipped test.
inline std::string WhyNotAsNobody() {
  ProgramRun probe;
  probe.args = {"--version"};
  probe.stdin_file = "/dev/null";
  probe.as_nobody = true;
  const Ended ended = RunProgram(probe);
  if (ended.status == kNoSwitch) return "this test cannot switch to user 65534";
  if (ended.status != 0) return "user 65534 cannot run " CITEWELD_PROGRAM_PATH;
  return "";
}

}  // namespace citeweld::testing
