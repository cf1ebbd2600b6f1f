#pragma once

#include <optional>
#include <string>

#include "files/byte_stream.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "files/replacement_file.h"

namespace citeweld {

/// Where a command line's output goes. For a file name: a ReplacementFile
/// beside it, renamed onto it by Commit() and removed otherwise. For "-", a
/// descriptor the process holds (/dev/stdout, /dev/fd/N), whose file and
/// place in it are the caller's, or an existing file that is not a regular
/// one (a device, a pipe), which no rename can replace: straight into it.
class OutputTarget {
 public:
  /// Creates the temporary file, or opens what is written straight. Throws
  /// a Failure that names the output.
  explicit OutputTarget(const std::string& name);
  /// Fails as the constructor would where that can be known without
  /// creating anything (a missing directory, a file or descriptor that may
  /// not be written), so that a run can refuse before any work is done.
  static void Check(const std::string& name);

  /// True when the output is written straight into a terminal.
  bool IsTerminal() const;
  ByteSink& Sink() { return straight_ ? static_cast<ByteSink&>(*straight_) : *replacement_; }
  /// Makes the written bytes the output: for a replacement, syncs it to
  /// disk and renames it onto the output's name.
  void Commit();

 private:
  std::optional<OutputFile> straight_;
  std::optional<ReplacementFile> replacement_;
};

/// True when the output a command line names (an existing file, or standard
/// output for "-") is the regular file open as `download`: the same device
/// and inode, through any links.
bool OutputIsDownload(const std::string& output, const InputFile& download);

}  // namespace citeweld
