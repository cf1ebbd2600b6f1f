#include "files/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "files/file_names.h"
#include "files/file_wait.h"

namespace citeweld {
namespace {

using Clock = std::chrono::steady_clock;

// A read of a regular file that took this long (a network drive, a disk
// spinning up) marks the file as slow: its next read may stall as well, so
// the hook gets the turn of a wait before it.
constexpr auto kSlowTransfer = std::chrono::milliseconds(20);

}  // namespace

InputFile InputFile::FromDescriptor(FileHandle handle, std::string shown) {
  struct stat st;
  if (::fstat(handle.fd(), &st) != 0) throw FileFailure(errno, shown);
  if (S_ISDIR(st.st_mode)) throw Failure(error_number::kPathFileAccess, shown);
  const bool regular = S_ISREG(st.st_mode);
  const int flags = ::fcntl(handle.fd(), F_GETFL);
  // A regular file never waits, so it reads blocking; a pipe or device
  // opened non-blocking stays so, and every wait for it goes through
  // WaitUntilReady.
  if (regular && flags >= 0 && (flags & O_NONBLOCK)) {
    ::fcntl(handle.fd(), F_SETFL, flags & ~O_NONBLOCK);
  }
  const bool waits = !regular && flags >= 0 && (flags & O_NONBLOCK);
  return InputFile(std::move(handle), std::move(shown), waits, regular);
}

InputFile InputFile::Open(std::string_view name) {
  const std::string path = ResolvePath(name);
  CallFileWaitHook(FileWait::kOpening);
  // Non-blocking open so that a FIFO without a writer cannot hang the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw OpeningFailure(errno, path, path);
  return FromDescriptor(FileHandle(fd, path), path);
}

InputFile InputFile::OpenNamed(const std::string& name) {
  return OpenNamed(name, ShownName(name));
}

InputFile InputFile::OpenNamed(const std::string& name, const std::string& shown) {
  if (IsStandardStream(name)) {
    // A duplicate, left blocking: the descriptor is shared with whoever
    // started the program, and its mode is theirs.
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) throw FileFailure(errno, shown);
    return FromDescriptor(FileHandle(fd, name, Listing::kUnlisted), shown);
  }
  // Blocking, as command-line tools open: a FIFO waits for its writer.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw OpeningFailure(errno, name, shown);
  return FromDescriptor(FileHandle(fd, name, Listing::kUnlisted), shown);
}

std::uint64_t InputFile::BytesLeft() const {
  struct stat st;
  if (!regular_ || ::fstat(handle_.fd(), &st) != 0) return 0;
  const off_t at = ::lseek(handle_.fd(), 0, SEEK_CUR);
  if (at < 0 || at > st.st_size) return static_cast<std::uint64_t>(st.st_size);
  return static_cast<std::uint64_t>(st.st_size - at);
}

std::uint64_t InputFile::Position() const {
  const off_t at = regular_ ? ::lseek(handle_.fd(), 0, SEEK_CUR) : -1;
  return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  if (!handle_.IsOpen()) throw Failure(error_number::kBadFileNameOrNumber, shown_);
  CallFileWaitHook(slow_ ? FileWait::kBlocked : FileWait::kTransfer);
  // A blocking pipe or terminal may keep a read waiting for ever: with a
  // way to give up, the wait happens in poll first.
  if (give_up_fd_ >= 0 && !waits_ && !regular_) WaitUntilReady(handle_.fd(), POLLIN, give_up_fd_);
  const Clock::time_point start = Clock::now();
  for (;;) {
    const ssize_t n = ::read(handle_.fd(), buffer, size);
    if (n >= 0) {
      slow_ = regular_ && Clock::now() - start >= kSlowTransfer;
      return static_cast<std::size_t>(n);  // 0: the end, or a FIFO without writer
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN && waits_) {
      WaitUntilReady(handle_.fd(), POLLIN, give_up_fd_);
      continue;
    }
    throw FileFailure(errno, shown_);
  }
}

std::size_t FileRange::Read(char* buffer, std::size_t size) {
  const std::uint64_t left = end_ - pos_;
  if (left < size) size = static_cast<std::size_t>(left);
  if (size == 0) return 0;
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer, size, static_cast<off_t>(pos_));
    if (n >= 0) {
      pos_ += static_cast<std::uint64_t>(n);
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) throw FileFailure(errno);
  }
}

}  // namespace citeweld
