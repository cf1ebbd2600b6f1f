#include "files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "files/failure.h"
#include "files/file_wait.h"

namespace citeweld {
namespace {

// Every open handle, so that an abandoned operation can close them all.
std::vector<FileHandle*>& Registry() {
  static std::vector<FileHandle*> registry;
  return registry;
}

void Register(FileHandle* handle) { Registry().push_back(handle); }

void Unregister(FileHandle* handle) {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), handle), r.end());
}

[[noreturn]] void FailWithErrno(int err) { throw Failure(ErrorNumberFromErrno(err)); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `directory` that `part` names: itself when it exists as
// typed, else the first entry in sorted order equal to it ignoring case,
// else `part` unchanged.
std::string MatchPart(const std::string& directory, const std::string& part) {
  if (part == "." || part == ".." || Exists(directory + "/" + part)) return part;
  DIR* d = ::opendir(directory.c_str());
  if (d == nullptr) return part;
  std::string best;
  bool found = false;
  while (const dirent* entry = ::readdir(d)) {
    const std::string_view entry_name(entry->d_name);
    if (SameIgnoringCase(entry_name, part) && (!found || entry_name < best)) {
      best = std::string(entry_name);
      found = true;
    }
  }
  ::closedir(d);
  return found ? best : part;
}

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A missing file whose directory is missing too is a missing path.
int MissingFileOrPath(const std::string& path) {
  return IsDirectory(ParentOf(path)) ? error_number::kFileNotFound
                                     : error_number::kPathNotFound;
}

[[noreturn]] void FailOpening(int err, const std::string& path) {
  if (err == ENOENT) throw Failure(MissingFileOrPath(path));
  FailWithErrno(err);
}

// Absolute form of a path whose last part may not exist yet. Symbolic links
// are followed to their final target, also one that does not exist yet: a
// link to a file about to be created stands for that file.
std::string Canonical(const std::string& path) {
  constexpr int kMostLinks = 40;  // as the system allows; more is a loop
  std::string current = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    char buffer[PATH_MAX];
    if (::realpath(current.c_str(), buffer) != nullptr) return buffer;
    const std::string parent = ParentOf(current);
    const std::string last = current.substr(current.find_last_of('/') + 1);
    const std::string directory =
        ::realpath(parent.c_str(), buffer) != nullptr ? std::string(buffer) : parent;
    const std::string joined = (directory == "/" ? "" : directory) + "/" + last;
    const ssize_t length = ::readlink(joined.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0) return joined;  // not a link: the file itself, yet to be made
    const std::string target(buffer, static_cast<std::size_t>(length));
    current = target.front() == '/' ? target : directory + "/" + target;
  }
  return current;
}

}  // namespace

std::string FileNameFromField(std::string_view field) {
  const auto end = field.find_last_not_of(' ');
  if (end == std::string_view::npos) throw Failure(error_number::kBadFileNameOrNumber);
  return std::string(field.substr(0, end + 1));
}

std::string ResolvePath(std::string_view name) {
  const std::string typed = FileNameFromField(name);
  std::string resolved = typed.front() == '/' ? "/" : "";
  std::size_t pos = 0;
  while (pos < typed.size()) {
    std::size_t next = typed.find('/', pos);
    if (next == std::string::npos) next = typed.size();
    if (next > pos) {
      const std::string part = typed.substr(pos, next - pos);
      const std::string matched = MatchPart(resolved.empty() ? "." : resolved, part);
      if (!resolved.empty() && resolved.back() != '/') resolved += '/';
      resolved += matched;
    }
    pos = next + 1;
  }
  if (typed.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

bool SameFile(std::string_view first, std::string_view second) {
  const std::string a = ResolvePath(first);
  const std::string b = ResolvePath(second);
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  return Canonical(a) == Canonical(b);
}

int ErrorNumberFromErrno(int err) {
  using namespace error_number;
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return kPathFileAccess;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
    case EILSEQ: return kBadFileName;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case ENODEV:
    case ENXIO:    // a FIFO without a reader
    case EPIPE: return kDeviceUnavailable;  // a pipe whose reader has gone
    case EIO: return kDiskNotReady;
    case ENOMEM: return kOutOfMemory;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    default: return kDeviceIoError;
  }
}

FileHandle::FileHandle(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
  if (fd_ >= 0) Register(this);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)) {
  if (other.fd_ >= 0) {
    Unregister(&other);
    other.fd_ = -1;
    Register(this);
  }
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    if (other.fd_ >= 0) {
      Unregister(&other);
      other.fd_ = -1;
      Register(this);
    }
  }
  return *this;
}

FileHandle::~FileHandle() { Close(); }

int FileHandle::Close() noexcept {
  if (fd_ < 0) return 0;
  Unregister(this);
  const int result = ::close(fd_);
  fd_ = -1;
  return (result != 0 && errno != EINTR) ? errno : 0;
}

namespace {

using Clock = std::chrono::steady_clock;

// A read or write of a regular file that took this long (a network drive,
// a disk spinning up) marks the file as slow: its next transfer may stall as
// well, so the hook gets the turn of a wait before it.
constexpr auto kSlowTransfer = std::chrono::milliseconds(20);

// After a non-blocking open: a regular file is made blocking again (it never
// waits anyway); a pipe or device stays non-blocking, so that every wait for
// it goes through WaitUntilReady. Returns true for the latter.
bool KeepNonBlockingIfItWaits(int fd, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return true;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return false;
}

}  // namespace

InputFile InputFile::Open(std::string_view name) {
  const std::string path = ResolvePath(name);
  CallFileWaitHook(FileWait::kOpening);
  // Non-blocking open so that a FIFO without a writer cannot hang the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) FailOpening(errno, path);
  FileHandle handle(fd, path);
  struct stat st;
  if (::fstat(fd, &st) != 0) FailWithErrno(errno);
  if (S_ISDIR(st.st_mode)) throw Failure(error_number::kPathFileAccess);
  const bool waits = KeepNonBlockingIfItWaits(fd, st);
  return InputFile(std::move(handle), waits);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  if (!handle_.IsOpen()) throw Failure(error_number::kBadFileNameOrNumber);
  CallFileWaitHook(slow_ ? FileWait::kBlocked : FileWait::kTransfer);
  const Clock::time_point start = Clock::now();
  for (;;) {
    const ssize_t n = ::read(handle_.fd(), buffer, size);
    if (n >= 0) {
      slow_ = !waits_ && Clock::now() - start >= kSlowTransfer;
      return static_cast<std::size_t>(n);  // 0: the end, or a FIFO without writer
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN && waits_) {
      WaitUntilReady(handle_.fd(), POLLIN);
      continue;
    }
    FailWithErrno(errno);
  }
}

OutputFile OutputFile::Create(std::string_view name) {
  const std::string path = ResolvePath(name);
  CallFileWaitHook(FileWait::kOpening);
  // Non-blocking open so that a FIFO without a reader fails instead of
  // hanging the program.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    if (errno == ENOENT) throw Failure(error_number::kPathNotFound);
    FailWithErrno(errno);
  }
  FileHandle handle(fd, path);
  struct stat st;
  if (::fstat(fd, &st) != 0) FailWithErrno(errno);
  const bool waits = KeepNonBlockingIfItWaits(fd, st);
  return OutputFile(std::move(handle), waits);
}

void OutputFile::Write(const char* data, std::size_t size) {
  if (!handle_.IsOpen()) throw Failure(error_number::kBadFileNameOrNumber);
  CallFileWaitHook(slow_ ? FileWait::kBlocked : FileWait::kTransfer);
  const Clock::time_point start = Clock::now();
  while (size > 0) {
    const ssize_t n = ::write(handle_.fd(), data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && waits_) {
        WaitUntilReady(handle_.fd(), POLLOUT);
        continue;
      }
      FailWithErrno(errno);
    }
    if (n == 0) throw Failure(error_number::kDiskFull);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  slow_ = !waits_ && Clock::now() - start >= kSlowTransfer;
}

void OutputFile::Close() {
  if (const int err = handle_.Close(); err != 0) FailWithErrno(err);
}

ReplacementFile ReplacementFile::Create(std::string_view name) {
  const std::string resolved = ResolvePath(name);
  char buffer[PATH_MAX];
  const std::string target = ::realpath(resolved.c_str(), buffer) != nullptr ? buffer : resolved;
  const auto slash = target.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string temporary = directory + "." + target.substr(slash + 1) + ".XXXXXX";
  CallFileWaitHook(FileWait::kOpening);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) throw Failure(error_number::kPathNotFound);
    FailWithErrno(errno);
  }
  FileHandle handle(fd, temporary);
  ReplacementFile file(OutputFile(std::move(handle), false), temporary, target);
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  return file;
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : output_(std::move(other.output_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      target_(std::move(other.target_)) {}

ReplacementFile::~ReplacementFile() {
  if (temporary_.empty()) return;
  output_.handle_.Close();
  ::unlink(temporary_.c_str());
}

void ReplacementFile::Commit() {
  if (temporary_.empty()) throw Failure(error_number::kBadFileNameOrNumber);
  if (::fsync(output_.handle_.fd()) != 0 && errno != EINVAL) FailWithErrno(errno);
  output_.Close();
  CallFileWaitHook(FileWait::kOpening);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) FailWithErrno(errno);
  temporary_.clear();
}

void DeleteFile(std::string_view name) {
  const std::string path = ResolvePath(name);
  if (::unlink(path.c_str()) != 0) FailOpening(errno, path);
}

std::size_t OpenFileCount() { return Registry().size(); }

void CloseEveryOpenFile() {
  while (!Registry().empty()) Registry().back()->Close();
}

}  // namespace citeweld
