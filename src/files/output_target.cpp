#include "files/output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include "files/file_names.h"

namespace citeweld {

OutputTarget::OutputTarget(const std::string& name) {
  struct stat st;
  if (IsStandardStream(name) || HeldDescriptor(name) ||
      (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
    straight_.emplace(OutputFile::OpenNamedStraight(name));
  } else {
    replacement_.emplace(ReplacementFile::CreateNamed(name));
  }
}

bool OutputTarget::IsTerminal() const { return straight_ && ::isatty(straight_->fd()); }

void OutputTarget::Commit() {
  if (replacement_) replacement_->Commit();
}

bool OutputIsDownload(const std::string& output, const InputFile& download) {
  struct stat in, out;
  if (::fstat(download.fd(), &in) != 0) return false;
  const int found =
      IsStandardStream(output) ? ::fstat(STDOUT_FILENO, &out) : ::stat(output.c_str(), &out);
  // Only a regular file can be lost this way; devices such as /dev/null may
  // well stand on both sides.
  return found == 0 && S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

}  // namespace citeweld
