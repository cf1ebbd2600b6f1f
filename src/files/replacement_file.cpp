#include "files/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "files/file_names.h"
#include "files/file_wait.h"
#include "files/removal_on_signal.h"

namespace citeweld {
namespace {

void SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems refuse; the rename stands either way
  ::close(fd);
}

// The mode a new file gets: 0666 less the umask, as a plain create gives it.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ReplacementFile ReplacementFile::Make(const std::string& path, const std::string& shown,
                                      Listing listing) {
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw Failure(error_number::kPathFileAccess, shown);
  // Through a symbolic link the file it leads to is replaced, not the link.
  char buffer[PATH_MAX];
  const std::string target = exists && ::realpath(path.c_str(), buffer) != nullptr ? buffer : path;
  const std::string directory = ParentOf(target);
  if (!IsDirectory(directory)) throw Failure(error_number::kPathNotFound, shown);
  std::string temporary = directory + "/." + LastPart(target) + ".citeweld-XXXXXX";
  CallFileWaitHook(FileWait::kOpening);
  int fd;
  int slot;
  {
    const EndSignalsBlocked blocked;
    fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) throw OpeningFailure(errno, temporary, shown);
    slot = PrepareRemoval(temporary, false);
  }
  ReplacementFile file(OutputFile(FileHandle(fd, temporary, listing), shown, false, true),
                       temporary, target, slot);
  if (::fchmod(fd, exists ? st.st_mode & 07777 : NewFileMode()) != 0) {
    throw FileFailure(errno, shown);
  }
  return file;
}

ReplacementFile ReplacementFile::Create(std::string_view name) {
  const std::string path = ResolvePath(name);
  return Make(path, path, Listing::kListed);
}

ReplacementFile ReplacementFile::CreateNamed(const std::string& name) {
  return Make(name, ShownName(name, true), Listing::kUnlisted);
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : output_(std::move(other.output_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      target_(std::move(other.target_)),
      slot_(std::exchange(other.slot_, -1)) {}

ReplacementFile::~ReplacementFile() {
  if (temporary_.empty()) return;
  output_.handle_.Close();
  ::unlink(temporary_.c_str());
  ForgetRemoval(slot_);
}

void ReplacementFile::Commit() {
  if (temporary_.empty()) throw Failure(error_number::kBadFileNameOrNumber);
  if (::fsync(output_.fd()) != 0 && errno != EINVAL) throw FileFailure(errno, output_.shown_);
  output_.Close();
  CallFileWaitHook(FileWait::kOpening);
  {
    const EndSignalsBlocked blocked;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      throw FileFailure(errno, output_.shown_);
    }
    ForgetRemoval(slot_);
    slot_ = -1;
  }
  temporary_.clear();
  SyncDirectory(ParentOf(target_));
}

}  // namespace citeweld
