#include "files/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>

#include "files/file_names.h"
#include "files/file_wait.h"

namespace citeweld {
namespace {

using Clock = std::chrono::steady_clock;

// A write of a regular file that took this long (a network drive, a disk
// spinning up) marks the file as slow: its next write may stall as well, so
// the hook gets the turn of a wait before it.
constexpr auto kSlowTransfer = std::chrono::milliseconds(20);

// How much is written before the disk is asked to start on it.
constexpr std::uint64_t kWriteBackStep = std::uint64_t{8} << 20;

// How much room is reserved at a time, and how close the writes come to
// its end before the next is.
constexpr std::uint64_t kReserveStep = std::uint64_t{32} << 20;
constexpr std::uint64_t kReserveAhead = std::uint64_t{8} << 20;

// File systems that give a file its blocks only when they go to the disk:
// there a write into blocks already given costs the writer much less.
bool AllocatesOnWriteBack(int fd) {
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return false;
  return fs.f_type == EXT4_SUPER_MAGIC || fs.f_type == XFS_SUPER_MAGIC;
}

bool IsRegular(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// A duplicate of descriptor `held`, which shares its position and mode;
// one that is not open is a file not found, as its name in /dev/fd is.
int DuplicateForWriting(int held, const std::string& shown) {
  const int fd = ::fcntl(held, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    throw Failure(errno == EBADF ? error_number::kFileNotFound : ErrorNumberFromErrno(errno), shown);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
    ::close(fd);
    throw Failure(error_number::kPathFileAccess, shown);
  }
  return fd;
}

}  // namespace

OutputFile OutputFile::Create(std::string_view name) {
  const std::string path = ResolvePath(name);
  CallFileWaitHook(FileWait::kOpening);
  // Non-blocking open so that a FIFO without a reader fails instead of
  // hanging the program.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    if (errno == ENOENT) throw Failure(error_number::kPathNotFound, path);
    throw FileFailure(errno, path);
  }
  FileHandle handle(fd, path);
  struct stat st;
  if (::fstat(fd, &st) != 0) throw FileFailure(errno, path);
  // A regular file never waits, so it is written blocking; a pipe or device
  // stays non-blocking, so that every wait for it goes through WaitUntilReady.
  const bool waits = !S_ISREG(st.st_mode);
  if (!waits) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  return OutputFile(std::move(handle), path, waits, false);
}

OutputFile OutputFile::OpenNamedStraight(const std::string& name) {
  const std::string shown = ShownName(name, true);
  const std::optional<int> held = IsStandardStream(name) ? STDOUT_FILENO : HeldDescriptor(name);
  const int fd = held ? DuplicateForWriting(*held, shown)
                      : ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw OpeningFailure(errno, name, shown);
  // Blocking, as the file was found (a pipe waits for room in write(2)).
  const int flags = ::fcntl(fd, F_GETFL);
  const bool waits = flags >= 0 && (flags & O_NONBLOCK);
  return OutputFile(FileHandle(fd, name, Listing::kUnlisted), shown, waits, IsRegular(fd));
}

OutputFile OutputFile::CreateNew(const std::string& path, const std::string& shown) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw OpeningFailure(errno, path, shown);
  return OutputFile(FileHandle(fd, path, Listing::kUnlisted), shown, false, false);
}

void OutputFile::Write(const char* data, std::size_t size) {
  if (!handle_.IsOpen()) throw Failure(error_number::kBadFileNameOrNumber, shown_);
  if (reserves_ && written_ + size + kReserveAhead > reserved_) ReserveAhead(size);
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
      throw FileFailure(errno, shown_);
    }
    if (n == 0) throw Failure(error_number::kDiskFull, shown_);
    data += n;
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
  slow_ = !waits_ && Clock::now() - start >= kSlowTransfer;
  if (write_back_early_ && written_ - handed_to_disk_ >= kWriteBackStep) WriteBackEarly();
}

// Starts the disk writing what came since the last time, without waiting.
void OutputFile::WriteBackEarly() {
  if (!write_back_) write_back_ = std::make_unique<EarlyWriteBack>(handle_.fd());
  write_back_->Hand(written_);
  handed_to_disk_ = written_;
}

void OutputFile::StopWriteBack() {
  if (write_back_) write_back_->Stop();
}

void OutputFile::ReserveRoom() { reserves_ = AllocatesOnWriteBack(handle_.fd()); }

// Gives the file its blocks ahead of the writes (the size stays), so that
// the writes only fill them. Where that fails (no room to spare, a file
// system that cannot) the writes go on without, and meet any real lack of
// room themselves.
void OutputFile::ReserveAhead(std::size_t size) {
  const std::uint64_t want = written_ + size + kReserveStep;
  if (::fallocate(handle_.fd(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reserved_),
                  static_cast<off_t>(want - reserved_)) != 0) {
    reserves_ = false;
    return;
  }
  reserved_ = want;
}

void OutputFile::FinishWriting() {
  StopWriteBack();
  if (reserved_ > written_ && handle_.IsOpen()) {
    // Gives back the blocks reserved past the end; the bytes stay as written.
    ::ftruncate(handle_.fd(), static_cast<off_t>(written_));
  }
  reserved_ = 0;
}

void OutputFile::Close() {
  FinishWriting();
  if (const int err = handle_.Close(); err != 0) throw FileFailure(err, shown_);
}

}  // namespace citeweld
