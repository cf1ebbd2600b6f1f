#pragma once

#include <cstddef>
#include <string>

#include "files/failure.h"

namespace citeweld {

/// Maps the errno of a failed file operation onto an error number.
int ErrorNumberFromErrno(int err);

/// The failure of a file operation, naming the file as `shown`.
Failure FileFailure(int err, const std::string& shown = {});

/// The failure of opening `path` (shown as `shown`): a missing file whose
/// directory is missing too is a missing path.
Failure OpeningFailure(int err, const std::string& path, const std::string& shown = {});

/// Whether an open file is listed among the open files that
/// CloseEveryOpenFile() closes. The full-screen program's files are, so
/// that its error trap can close whatever an abandoned operation left open;
/// the command line's are not, since it opens and closes them on several
/// threads and leaves by returning.
enum class Listing { kListed, kUnlisted };

/// An open file descriptor, closed by Close() or the destructor; listed in
/// the registry of open files while open, when made so.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(int fd, std::string path, Listing listing = Listing::kListed);
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  int fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  /// Closes the descriptor; returns the errno of a failed close, else 0.
  int Close() noexcept;

 private:
  void TakeOver(FileHandle& other) noexcept;

  int fd_ = -1;
  std::string path_;
  bool listed_ = false;
};

/// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so
/// that no file opened later takes the place of a standard stream and gets
/// what is meant for it; false when one could not be opened.
bool OpenClosedStandardDescriptors();

/// Number of listed files open right now.
std::size_t OpenFileCount();
/// Closes every listed open file. Their objects stay valid and report closed.
void CloseEveryOpenFile();

}  // namespace citeweld
