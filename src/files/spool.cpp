/*
 * Copies a byte stream into a file in a fresh directory and opens that copy for reading. Both
 * paths are listed for removal on a signal before copying starts. Failure, early removal and
 * destruction share Remove().
 */
#include "files/spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "files/file_names.h"
#include "files/output_file.h"
#include "files/removal_on_signal.h"

namespace citeweld {
namespace {

// Copies `input` into a new file at `path`, shown in messages as `shown`.
void CopyInto(ByteSource& input, const std::string& path, const std::string& shown) {
  OutputFile copy = OutputFile::CreateNew(path, shown);
  std::vector<char> buffer(std::size_t{1} << 20);
  while (const std::size_t n = input.Read(buffer.data(), buffer.size())) copy.Write(buffer.data(), n);
  copy.Close();
}

}  // namespace

std::string WorkDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0' && IsDirectory(tmpdir)) return tmpdir;
  return "/tmp";
}

Spool::Spool(ByteSource& input, const std::string& input_shown) {
  const std::string shown = "copy of " + input_shown + " in " + PrintedName(WorkDirectory());
  std::string pattern = WorkDirectory() + "/citeweld-XXXXXX";
  {
    // Ends before the copy, so that a signal can still stop a long read.
    const EndSignalsBlocked blocked;
    if (::mkdtemp(pattern.data()) == nullptr) throw FileFailure(errno, shown);
    directory_ = pattern;
    directory_slot_ = PrepareRemoval(directory_, true);
    path_ = directory_ + "/standard-input";
    file_slot_ = PrepareRemoval(path_, false);
  }
  try {
    CopyInto(input, path_, shown);
    input_ = InputFile::OpenNamed(path_, shown);
  } catch (...) {
    // The destructor does not run when the constructor throws.
    Remove();
    throw;
  }
}

void Spool::Remove() {
  // The file goes first, as rmdir takes only an empty directory; each path stays listed until its
  // removal was tried.
  if (!path_.empty()) ::unlink(path_.c_str());
  ForgetRemoval(file_slot_);
  file_slot_ = -1;
  if (!directory_.empty()) ::rmdir(directory_.c_str());
  ForgetRemoval(directory_slot_);
  directory_slot_ = -1;
  // With both paths empty, a second call, such as the destructor's, deletes nothing.
  path_.clear();
  directory_.clear();
}

Spool::~Spool() { Remove(); }

}  // namespace citeweld
