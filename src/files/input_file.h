#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/byte_stream.h"
#include "files/file_handle.h"

namespace citeweld {

/// A file open for reading. Closed by Close(), by its destructor, or (when
/// listed) by CloseEveryOpenFile(). Every failure throws a Failure. Opening
/// never waits for a FIFO's writer; reading a pipe or device that has
/// nothing yet waits in the file wait hook (files/file_wait.h), which runs
/// before every read.
class InputFile : public ByteSource {
 public:
  /// A closed file.
  InputFile() = default;
  /// Opens an existing file by its typed name (ResolvePath), listed among
  /// the open files; a directory fails with error 75.
  static InputFile Open(std::string_view name);
  /// Opens a file named on a command line: exactly as given, "-" for
  /// standard input; blocking, as command-line tools open (a FIFO waits
  /// for its writer); not listed; failures name it as ShownName() does.
  static InputFile OpenNamed(const std::string& name);
  /// The same, with failures naming the file as `shown`.
  static InputFile OpenNamed(const std::string& name, const std::string& shown);

  std::size_t Read(char* buffer, std::size_t size) override;
  void Close() { handle_.Close(); }
  bool IsOpen() const { return handle_.IsOpen(); }
  const std::string& Path() const { return handle_.Path(); }
  int fd() const { return handle_.fd(); }
  /// True for a regular file (one that can be read again, and in parts).
  bool IsRegular() const { return regular_; }
  /// The bytes still to read of a regular file; 0 for anything else.
  std::uint64_t BytesLeft() const;
  /// Where the next read of a regular file starts.
  std::uint64_t Position() const;

  /// From now on a read that would wait gives up with error 57 as soon as
  /// `fd` becomes readable (for a reader whose consumer has gone).
  void GiveUpWhenReadable(int fd) { give_up_fd_ = fd; }

 private:
  InputFile(FileHandle handle, std::string shown, bool waits, bool regular)
      : handle_(std::move(handle)), shown_(std::move(shown)), waits_(waits), regular_(regular) {}
  static InputFile FromDescriptor(FileHandle handle, std::string shown);

  FileHandle handle_;
  std::string shown_;    // the name failures carry
  bool waits_ = false;   // a pipe or device, left non-blocking: reads wait in the hook
  bool regular_ = false;
  bool slow_ = false;  // a regular file whose last read took long
  int give_up_fd_ = -1;
};

/// Bytes [begin, end) of a file open for reading, read with pread(2), so
/// that several ranges of one file can be read side by side.
class FileRange : public ByteSource {
 public:
  FileRange(const InputFile& file, std::uint64_t begin, std::uint64_t end)
      : fd_(file.fd()), pos_(begin), end_(end) {}
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  int fd_;
  std::uint64_t pos_;
  std::uint64_t end_;
};

}  // namespace citeweld
