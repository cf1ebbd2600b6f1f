#include "files/output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include "files/file_names.h"

namespace citeweld {

namespace {

// Whether the output `name` is written straight rather than replaced, and
// whether it is a descriptor the process holds.
bool Straight(const std::string& name, bool& held) {
  struct stat st;
  held = IsStandardStream(name) || HeldDescriptor(name);
  return held || (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode));
}

}  // namespace

OutputTarget::OutputTarget(const std::string& name) {
  bool held;
  if (Straight(name, held)) {
    straight_.emplace(OutputFile::OpenNamedStraight(name));
  } else {
    replacement_.emplace(ReplacementFile::CreateNamed(name));
  }
}

void OutputTarget::Check(const std::string& name) {
  bool held;
  if (!Straight(name, held)) {
    ReplacementFile::CheckNamed(name);
  } else if (held) {
    OutputFile::OpenNamedStraight(name);  // a duplicate, closed at once
  }
  // A device or FIFO is left alone: opening a FIFO waits for its reader.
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
