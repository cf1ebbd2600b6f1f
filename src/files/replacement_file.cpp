#include "files/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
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

// The file `path` leads to through symbolic links, also a link's target
// that does not exist yet, which is created as a shell's `>` creates it.
std::string TargetOf(const std::string& path, bool exists) {
  char buffer[PATH_MAX];
  if (exists) return ::realpath(path.c_str(), buffer) != nullptr ? buffer : path;
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? Canonical(path) : path;
}

// ".NAME.citeweld-XXXXXX" in `directory`, with NAME cut short (not inside a
// UTF-8 character) where the whole would be longer than a name may be.
std::string TemporaryPattern(const std::string& directory, const std::string& name) {
  static constexpr std::string_view kEnd = ".citeweld-XXXXXX";
  const long most = ::pathconf(directory.c_str(), _PC_NAME_MAX);
  const std::size_t room =
      static_cast<std::size_t>(most > 0 ? most : NAME_MAX) - 1 - kEnd.size();
  std::size_t keep = name.size();
  if (keep > room) {
    keep = room;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  }
  return directory + "/." + name.substr(0, keep) + std::string(kEnd);
}

// Gives a temporary file the owner, group and permissions of the file it
// replaces, as far as the process may set them; never the set-user-ID,
// set-group-ID or sticky bit, which the new text has not earned. Where the
// group cannot be kept, its rights are not handed to another group.
void TakeOwnerAndMode(int fd, const struct stat& old, const std::string& shown) {
  mode_t mode = old.st_mode & 0777;
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
      ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    mode &= ~static_cast<mode_t>(070);
  }
  if (::fchmod(fd, mode) != 0) throw FileFailure(errno, shown);
}

// Fails as a shell's `>` would on a file the process may not write: a
// rename needs only the directory's permission, and would replace a
// read-only file behind its owner's back.
void CheckWritable(const std::string& target, const std::string& shown) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw FileFailure(errno, shown);
  ::close(fd);
}

// The output's folder may not be written: even a file that may be written
// is replaced only through a new file beside it.
Failure FolderFailure(int err, const std::string& directory, const std::string& shown,
                      bool exists) {
  Failure failure = FileFailure(err, shown);
  if (err != EACCES && err != EPERM && err != EROFS) return failure;
  const std::string folder =
      directory == "." ? std::string("the current folder") : "the folder " + PrintedName(directory);
  failure.Why = folder + " must be writable to " +
                (exists ? "replace the file safely (through a new file beside it)"
                        : std::string("write the file")) +
                "; \"-\" writes to standard output";
  return failure;
}

}  // namespace

ReplacementFile::Place ReplacementFile::Locate(const std::string& path, const std::string& shown,
                                               bool check_writable) {
  Place place;
  place.exists = ::stat(path.c_str(), &place.old) == 0;
  if (place.exists && S_ISDIR(place.old.st_mode)) throw Failure(error_number::kPathFileAccess, shown);
  place.target = TargetOf(path, place.exists);
  const std::string directory = ParentOf(place.target);
  if (!IsDirectory(directory)) throw Failure(error_number::kPathNotFound, shown);
  if (check_writable) {
    if (place.exists) CheckWritable(place.target, shown);
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
      // The folder as typed, unless the name is a link to another one.
      struct stat link;
      const bool linked = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
      throw FolderFailure(errno, linked ? directory : ParentOf(path), shown, place.exists);
    }
  }
  return place;
}

ReplacementFile ReplacementFile::Make(const std::string& path, const std::string& shown,
                                      Listing listing, bool check_writable) {
  const Place place = Locate(path, shown, check_writable);
  std::string temporary = TemporaryPattern(ParentOf(place.target), LastPart(place.target));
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
                       temporary, place.target, slot);
  file.output_.ReserveRoom();
  if (place.exists) {
    TakeOwnerAndMode(fd, place.old, shown);
  } else if (::fchmod(fd, NewFileMode()) != 0) {
    throw FileFailure(errno, shown);
  }
  return file;
}

void ReplacementFile::CheckNamed(const std::string& name) {
  Locate(name, ShownName(name, true), true);
}

ReplacementFile ReplacementFile::Create(std::string_view name) {
  const std::string path = ResolvePath(name);
  return Make(path, path, Listing::kListed, false);
}

ReplacementFile ReplacementFile::CreateNamed(const std::string& name) {
  return Make(name, ShownName(name, true), Listing::kUnlisted, true);
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : output_(std::move(other.output_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      target_(std::move(other.target_)),
      slot_(std::exchange(other.slot_, -1)) {}

ReplacementFile::~ReplacementFile() {
  if (temporary_.empty()) return;
  output_.StopWriteBack();  // the file goes with all its blocks
  output_.handle_.Close();
  ::unlink(temporary_.c_str());
  ForgetRemoval(slot_);
}

void ReplacementFile::Commit() {
  if (temporary_.empty()) throw Failure(error_number::kBadFileNameOrNumber);
  output_.FinishWriting();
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
