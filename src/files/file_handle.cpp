/*
 * Owns file descriptors and translates errno values into the program's error numbers. A listed
 * handle is in the registry exactly while it is open: construction and moves enter it, Close
 * removes it, and CloseEveryOpenFile relies on that to finish. The registry holds plain pointers
 * and has no lock, so listed handles must not be opened, moved or closed on several threads at
 * once.
 */
#include "files/file_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "files/file_names.h"

namespace citeweld {
namespace {

// Every listed open handle, so that an abandoned operation can close them all.
std::vector<FileHandle*>& Registry() {
  static std::vector<FileHandle*> registry;
  return registry;
}

void Register(FileHandle* handle) { Registry().push_back(handle); }

void Unregister(FileHandle* handle) {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), handle), r.end());
}

}  // namespace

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

Failure FileFailure(int err, const std::string& shown) {
  return Failure(ErrorNumberFromErrno(err), shown);
}

Failure OpeningFailure(int err, const std::string& path, const std::string& shown) {
  // ENOENT alone doesn't tell which part is missing: with the directory present the result is 53,
  // without it 76.
  if (err == ENOENT && !IsDirectory(ParentOf(path))) {
    return Failure(error_number::kPathNotFound, shown);
  }
  return FileFailure(err, shown);
}

FileHandle::FileHandle(int fd, std::string path, Listing listing)
    : fd_(fd), path_(std::move(path)), listed_(listing == Listing::kListed) {
  if (fd_ >= 0 && listed_) Register(this);
}

// The target must hold no open descriptor, since fd_ is overwritten without being closed. The
// registry stores addresses, so the entry has to change from the old object to this one.
void FileHandle::TakeOver(FileHandle& other) noexcept {
  fd_ = other.fd_;
  path_ = std::move(other.path_);
  listed_ = other.listed_;
  if (other.fd_ >= 0 && listed_) {
    Unregister(&other);
    Register(this);
  }
  // Keeps the other object's destructor from closing the descriptor that has moved here.
  other.fd_ = -1;
}

FileHandle::FileHandle(FileHandle&& other) noexcept { TakeOver(other); }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    // An errno from closing the old file is dropped here; call Close first when it matters.
    Close();
    TakeOver(other);
  }
  return *this;
}

FileHandle::~FileHandle() { Close(); }

int FileHandle::Close() noexcept {
  // Makes a second Close harmless, including the destructor's after CloseEveryOpenFile.
  if (fd_ < 0) return 0;
  if (listed_) Unregister(this);
  const int result = ::close(fd_);
  fd_ = -1;
  // On Linux the descriptor is released even when close reports EINTR, so that isn't counted as a
  // failure and close isn't retried.
  return (result != 0 && errno != EINTR) ? errno : 0;
}

bool OpenClosedStandardDescriptors() {
  // Must go upwards: with 0 and 2 closed, the first open gets 0 and the next gets 2.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor, so this one: those below are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

std::size_t OpenFileCount() { return Registry().size(); }

// Each Close takes its own handle off the list, which is what ends the loop; the errno values are
// ignored.
void CloseEveryOpenFile() {
  while (!Registry().empty()) Registry().back()->Close();
}

}  // namespace citeweld
