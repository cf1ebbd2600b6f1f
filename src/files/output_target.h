#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/byte_stream.h"
#include "files/failure.h"

namespace citeweld {

/// A failed file operation of the command line, with the name of the file
/// (as the user gave it, or "standard input", "work file in /tmp", ...)
/// that the message is about.
class FileFailure : public Failure {
 public:
  FileFailure(int error_number, std::string name)
      : Failure(error_number), Name(std::move(name)) {}
  std::string Name;
};

/// Reads an open descriptor; a failure throws FileFailure naming `name`.
/// With a `give_up_fd`, a read that would wait is abandoned (Failure 57)
/// as soon as that descriptor becomes readable.
class DescriptorSource : public ByteSource {
 public:
  DescriptorSource(int fd, std::string name, int give_up_fd = -1)
      : fd_(fd), name_(std::move(name)), give_up_fd_(give_up_fd) {}
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  int fd_;
  std::string name_;
  int give_up_fd_;
};

/// Writes an open descriptor; a failure (a full disk) throws FileFailure
/// naming `name`.
class DescriptorSink : public ByteSink {
 public:
  DescriptorSink(int fd, std::string name);
  void Write(const char* data, std::size_t size) override;

 private:
  int fd_;
  std::string name_;
  // For a regular file, the disk gets the bytes written so far while the
  // conversion goes on, so that the sync before the rename has little left.
  bool regular_ = false;
  std::uint64_t written_ = 0;
  std::uint64_t handed_to_disk_ = 0;
};

/// A descriptor closed by the destructor.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();

  int fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  /// Gives up the descriptor without closing it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

/// Opens the download for reading ("-": a duplicate of standard input).
/// Throws FileFailure.
Descriptor OpenDownload(const std::string& name);

/// True when `output` (an existing file, or standard output for "-") is the
/// regular file open as `download_fd`: the same device and inode, through
/// any links.
bool OutputIsDownload(const std::string& output, int download_fd);

/// The directory for private files: $TMPDIR, else /tmp.
std::string WorkDirectory();

/// A private copy of standard input, for a survey that needs a name: a
/// file in a private directory of the work directory, both removed by
/// Remove() (and on a signal) while the descriptor stays usable.
class Spool {
 public:
  /// Copies all of `fd` into the spool. Throws FileFailure or Failure.
  explicit Spool(int fd);
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  const std::string& Path() const { return path_; }
  int fd() const { return file_.fd(); }
  /// Removes the file and its directory; the descriptor stays open.
  void Remove();

 private:
  std::string directory_;
  std::string path_;
  Descriptor file_;
  int file_slot_ = -1;
  int directory_slot_ = -1;
};

/// Where the output goes. For a file name: a temporary file beside it,
/// renamed onto it by Commit(), removed by the destructor (and on a signal)
/// otherwise. For "-" or an existing file that is not a regular one (a
/// device, a pipe): straight into it.
class OutputTarget {
 public:
  /// Creates the temporary file. Throws FileFailure.
  explicit OutputTarget(const std::string& name);
  ~OutputTarget();
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;

  int fd() const { return fd_; }
  /// Makes the written bytes the output: syncs the temporary file to disk
  /// and renames it onto the output's name. Throws FileFailure.
  void Commit();

 private:
  std::string name_;         // the output as given, for messages
  std::string destination_;  // the file the temporary file becomes
  std::string temporary_;    // empty when writing straight into the output
  Descriptor file_;
  int fd_ = -1;
  int slot_ = -1;
  bool committed_ = false;
};

/// Removes the files and directories prepared for removal, erases a
/// progress line shown on standard error and ends the program with status
/// 128 + N on the end signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE)
/// while alive; ignores SIGXFSZ, so that a file-size limit is a full disk.
/// The previous dispositions come back when it is destroyed.
class SignalCleanup {
 public:
  SignalCleanup();
  ~SignalCleanup();
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;

  /// Tells the handler whether a progress line stands on standard error.
  static void ProgressShown(bool shown);
};

/// Prepares `path` for removal on a signal (a directory when `directory`);
/// returns its slot, or -1 when the path does not fit.
int PrepareRemoval(const std::string& path, bool directory);
/// Takes a path out of the list again (after it was removed or renamed).
void ForgetRemoval(int slot);

}  // namespace citeweld
