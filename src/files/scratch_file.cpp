/*
 * Keeps bytes in an unlinked file reached only through its descriptor, whose single offset serves
 * both writes and reads, so a Read before Rewind would begin where the last Write ended.
 */
#include "files/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "files/file_names.h"
#include "files/removal_on_signal.h"
#include "files/spool.h"

namespace citeweld {

ScratchFile::ScratchFile() : shown_("work file in " + PrintedName(WorkDirectory())) {
  std::string path = WorkDirectory() + "/citeweld-work-XXXXXX";
  // No end signal may come between the making and the unlinking.
  const EndSignalsBlocked blocked;
  // mkostemp puts the chosen name into path itself, so the unlink below gets the real name.
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) throw OpeningFailure(errno, path, shown_);
  ::unlink(path.c_str());
  handle_ = FileHandle(fd, path, Listing::kUnlisted);
}

void ScratchFile::Write(const char* data, std::size_t size) {
  // write may take fewer bytes than asked: of 100 it may take 60, and the next turn then passes
  // the remaining 40.
  while (size > 0) {
    const ssize_t n = ::write(handle_.fd(), data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileFailure(errno, shown_);
    if (n == 0) throw Failure(error_number::kDiskFull, shown_);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void ScratchFile::Rewind() {
  if (::lseek(handle_.fd(), 0, SEEK_SET) != 0) throw FileFailure(errno, shown_);
}

std::size_t ScratchFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(handle_.fd(), buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw FileFailure(errno, shown_);
  }
}

}  // namespace citeweld
