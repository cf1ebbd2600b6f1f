#include "files/output_target.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/failure.h"
#include "files/file_system.h"

namespace citeweld {
namespace {

// ---- The paths a signal handler removes (async-signal-safe use only). ----

constexpr int kSlots = 4;
struct RemovalSlot {
  char path[PATH_MAX];
  volatile std::sig_atomic_t kind;  // 0: free, 1: a file, 2: a directory
};
RemovalSlot g_removals[kSlots];
volatile std::sig_atomic_t g_progress_shown = 0;

// Every catchable signal whose default ends the process without a crash.
constexpr int kEndSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGPIPE, SIGUSR1,
                               SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
                               SIGPWR,  SIGSTKFLT};
struct sigaction g_previous[sizeof kEndSignals / sizeof kEndSignals[0]];
struct sigaction g_previous_xfsz;

void OnEndSignal(int signal_number) {
  // Files first, then their directories.
  for (int pass = 1; pass <= 2; ++pass) {
    for (RemovalSlot& slot : g_removals) {
      if (slot.kind != pass) continue;
      if (pass == 1) {
        ::unlink(slot.path);
      } else {
        ::rmdir(slot.path);
      }
    }
  }
  if (g_progress_shown) {
    constexpr char kErase[] = "\r\033[K";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kErase, sizeof kErase - 1);
  }
  ::_exit(128 + signal_number);
}

FileFailure Failed(int err, const std::string& name) {
  return FileFailure(ErrorNumberFromErrno(err), name);
}

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LastPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Holds the end signals back while a file is created and listed for
// removal, so that no signal finds it created but not listed.
class BlockEndSignals {
 public:
  BlockEndSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : kEndSignals) sigaddset(&set, signal_number);
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~BlockEndSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  BlockEndSignals(const BlockEndSignals&) = delete;
  BlockEndSignals& operator=(const BlockEndSignals&) = delete;

 private:
  sigset_t previous_;
};

void SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems refuse; the rename stands either way
  ::close(fd);
}

}  // namespace

int PrepareRemoval(const std::string& path, bool directory) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    RemovalSlot& slot = g_removals[i];
    if (slot.kind != 0) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.kind = directory ? 2 : 1;
    return i;
  }
  return -1;
}

void ForgetRemoval(int slot) {
  if (slot >= 0 && slot < kSlots) g_removals[slot].kind = 0;
}

SignalCleanup::SignalCleanup() {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kEndSignals) sigaddset(&action.sa_mask, signal_number);
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    ::sigaction(kEndSignals[i], &action, &g_previous[i]);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &g_previous_xfsz);
}

SignalCleanup::~SignalCleanup() {
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    ::sigaction(kEndSignals[i], &g_previous[i], nullptr);
  }
  ::sigaction(SIGXFSZ, &g_previous_xfsz, nullptr);
  g_progress_shown = 0;
}

void SignalCleanup::ProgressShown(bool shown) { g_progress_shown = shown ? 1 : 0; }

std::size_t DescriptorSource::Read(char* buffer, std::size_t size) {
  if (give_up_fd_ >= 0) {
    // A pipe or terminal may keep the read waiting for ever.
    pollfd fds[2] = {{fd_, POLLIN, 0}, {give_up_fd_, POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
      if (errno != EINTR) break;
    }
    if (fds[1].revents & POLLIN) throw Failure(error_number::kDeviceIoError);
  }
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw Failed(errno, name_);
  }
}

DescriptorSink::DescriptorSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
  struct stat st;
  regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

void DescriptorSink::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failed(errno, name_);
    }
    if (n == 0) throw FileFailure(error_number::kDiskFull, name_);
    data += n;
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
  // Start the disk writing the last 8 MiB without waiting for it; a failure
  // here is met again, and reported, by the sync at the end.
  constexpr std::uint64_t kStep = std::uint64_t{8} << 20;
  if (regular_ && written_ - handed_to_disk_ >= kStep) {
    ::sync_file_range(fd_, static_cast<off_t>(handed_to_disk_),
                      static_cast<off_t>(written_ - handed_to_disk_), SYNC_FILE_RANGE_WRITE);
    handed_to_disk_ = written_;
  }
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

Descriptor OpenDownload(const std::string& name) {
  const std::string shown = name == "-" ? "standard input" : name;
  const int fd = name == "-" ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3)
                             : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT && !IsDirectory(ParentOf(name))) {
      throw FileFailure(error_number::kPathNotFound, shown);
    }
    throw Failed(errno, shown);
  }
  Descriptor download(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) throw Failed(errno, shown);
  if (S_ISDIR(st.st_mode)) throw FileFailure(error_number::kPathFileAccess, shown);
  return download;
}

bool OutputIsDownload(const std::string& output, int download_fd) {
  struct stat in, out;
  if (::fstat(download_fd, &in) != 0) return false;
  const int found = output == "-" ? ::fstat(STDOUT_FILENO, &out) : ::stat(output.c_str(), &out);
  // Only a regular file can be lost this way; devices such as /dev/null may
  // well stand on both sides.
  return found == 0 && S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

std::string WorkDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0' && IsDirectory(tmpdir)) return tmpdir;
  return "/tmp";
}

Spool::Spool(int fd) {
  const std::string shown = "copy of standard input in " + WorkDirectory();
  std::string pattern = WorkDirectory() + "/citeweld-XXXXXX";
  int file;
  {
    const BlockEndSignals blocked;
    if (::mkdtemp(pattern.data()) == nullptr) throw Failed(errno, shown);
    directory_ = pattern;
    directory_slot_ = PrepareRemoval(directory_, true);
    path_ = directory_ + "/standard-input";
    file_slot_ = PrepareRemoval(path_, false);
    file = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) throw Failed(errno, shown);
    file_ = Descriptor(file);
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  DescriptorSource in(fd, "standard input");
  DescriptorSink out(file, shown);
  while (const std::size_t n = in.Read(buffer.data(), buffer.size())) out.Write(buffer.data(), n);
  if (::lseek(file, 0, SEEK_SET) != 0) throw Failed(errno, shown);
}

void Spool::Remove() {
  if (!path_.empty()) ::unlink(path_.c_str());
  ForgetRemoval(file_slot_);
  file_slot_ = -1;
  if (!directory_.empty()) ::rmdir(directory_.c_str());
  ForgetRemoval(directory_slot_);
  directory_slot_ = -1;
  path_.clear();
  directory_.clear();
}

Spool::~Spool() { Remove(); }

OutputTarget::OutputTarget(const std::string& name) : name_(name) {
  if (name == "-") {
    fd_ = STDOUT_FILENO;
    return;
  }
  destination_ = name;
  struct stat st;
  const bool exists = ::stat(name.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) throw FileFailure(error_number::kPathFileAccess, name);
    // A device or a pipe cannot be replaced; it is written as it is.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw Failed(errno, name);
    file_ = Descriptor(fd);
    fd_ = fd;
    return;
  }
  // Through a symbolic link the file it leads to is replaced, not the link.
  struct stat link;
  if (exists && ::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved) != nullptr) destination_ = resolved;
  }
  const std::string directory = ParentOf(destination_);
  if (!IsDirectory(directory)) throw FileFailure(error_number::kPathNotFound, name);
  std::string pattern = directory + "/." + LastPart(destination_) + ".citeweld-XXXXXX";
  int fd;
  {
    const BlockEndSignals blocked;
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) throw Failed(errno, name);
    temporary_ = pattern;
    slot_ = PrepareRemoval(temporary_, false);
  }
  file_ = Descriptor(fd);
  fd_ = fd;
  // The output gets the mode of the file it replaces, or that of a new file.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) throw Failed(errno, name);
}

void OutputTarget::Commit() {
  if (temporary_.empty()) {
    committed_ = true;
    return;
  }
  if (::fsync(fd_) != 0) throw Failed(errno, name_);
  fd_ = -1;
  if (::close(file_.Release()) != 0 && errno != EINTR) throw Failed(errno, name_);
  {
    const BlockEndSignals blocked;
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0) throw Failed(errno, name_);
    ForgetRemoval(slot_);
    committed_ = true;
  }
  SyncDirectory(ParentOf(destination_));
}

OutputTarget::~OutputTarget() {
  if (!committed_ && !temporary_.empty()) {
    ::unlink(temporary_.c_str());
    ForgetRemoval(slot_);
  }
}

}  // namespace citeweld
