#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/byte_stream.h"
#include "files/early_write_back.h"
#include "files/file_handle.h"

namespace citeweld {

/// A file open for writing. Every failure, closing included, throws a
/// Failure; the destructor closes quietly. Writing to a pipe or device that
/// is full waits in the file wait hook, which runs before every write.
class OutputFile : public ByteSink {
 public:
  /// Creates or empties a file by its typed name (ResolvePath), listed among
  /// the open files. Never waits: a FIFO without a reader fails with error
  /// 68, as a write to a pipe whose reader has gone does.
  static OutputFile Create(std::string_view name);
  /// Opens what a command line names for writing straight into it: a
  /// duplicate of standard output for "-" and of the descriptor a name such
  /// as /dev/stdout stands for (HeldDescriptor; one not open fails with
  /// error 53, one open only for reading with 75), or an existing file that
  /// is not a regular one (a device, a FIFO, which waits for its reader).
  /// Not listed; failures name it as ShownName(name, true) does.
  static OutputFile OpenNamedStraight(const std::string& name);
  /// Creates a private file (mode 0600) that must not exist yet; not
  /// listed; failures name it as `shown`.
  static OutputFile CreateNew(const std::string& path, const std::string& shown);

  void Write(const char* data, std::size_t size) override;
  void Close();
  bool IsOpen() const { return handle_.IsOpen(); }
  const std::string& Path() const { return handle_.Path(); }
  int fd() const { return handle_.fd(); }

 private:
  friend class ReplacementFile;
  OutputFile(FileHandle handle, std::string shown, bool waits, bool write_back_early)
      : handle_(std::move(handle)),
        shown_(std::move(shown)),
        waits_(waits),
        write_back_early_(write_back_early) {}
  void WriteBackEarly();
  // Before the descriptor is closed.
  void StopWriteBack();
  // For a new file written from its start, which nothing else writes:
  // room on the disk is reserved ahead of the writes, where that makes them
  // quicker, and what is left over given back by FinishWriting().
  void ReserveRoom();
  void ReserveAhead(std::size_t size);
  // Stops the write-back and gives back the room reserved past the end.
  void FinishWriting();

  FileHandle handle_;
  std::string shown_;  // the name failures carry
  bool waits_;         // a pipe or device, left non-blocking: writes wait in the hook
  bool slow_ = false;  // a regular file whose last write took long
  // A regular file whose bytes the disk gets while it is written, so that
  // a sync at the end has little left to do.
  bool write_back_early_;
  std::uint64_t written_ = 0;
  std::uint64_t handed_to_disk_ = 0;
  bool reserves_ = false;
  std::uint64_t reserved_ = 0;  // the file has blocks up to here
  // Declared after handle_, so that it stops before the descriptor closes.
  std::unique_ptr<EarlyWriteBack> write_back_;
};

}  // namespace citeweld
