#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files/byte_stream.h"

namespace citeweld {

/// The name a name field holds: the field without its trailing blanks. An
/// empty name fails with error 52.
std::string FileNameFromField(std::string_view field);

/// The path a typed name stands for. Names are typed in capitals while file
/// names are case-sensitive, so every part of the name is matched to the
/// directory entry of the same name ignoring case: an exact match wins, of
/// several other matches the first in sorted order; a part without any match
/// stays as typed (so a new file gets its name as typed).
std::string ResolvePath(std::string_view name);

/// True when both names lead to the same file: the same place after name
/// resolution, or the same existing file.
bool SameFile(std::string_view first, std::string_view second);

/// Maps the errno of a failed file operation onto an error number.
int ErrorNumberFromErrno(int err);

/// An open file descriptor, listed in the registry of open files while open.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(int fd, std::string path);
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
  int fd_ = -1;
  std::string path_;
};

/// A file open for reading. Closed by Close(), by its destructor, or by
/// CloseEveryOpenFile(). Every failure throws a Failure. Opening never waits
/// for a FIFO's writer; reading a pipe or device that has nothing yet waits
/// in the file wait hook (files/file_wait.h), which runs before every read.
class InputFile : public ByteSource {
 public:
  /// Opens an existing file for reading; a directory fails with error 75.
  static InputFile Open(std::string_view name);

  std::size_t Read(char* buffer, std::size_t size) override;
  void Close() { handle_.Close(); }
  bool IsOpen() const { return handle_.IsOpen(); }
  const std::string& Path() const { return handle_.Path(); }

 private:
  InputFile(FileHandle handle, bool waits) : handle_(std::move(handle)), waits_(waits) {}
  FileHandle handle_;
  bool waits_;  // a pipe or device, left non-blocking: reads wait in the hook
  bool slow_ = false;  // a regular file whose last read took long
};

/// A file open for writing, created or emptied. Every failure, closing
/// included, throws a Failure; the destructor closes quietly. Opening never
/// waits: a FIFO without a reader fails with error 68, as a write to a pipe
/// whose reader has gone does. Writing to a pipe or device that is full
/// waits in the file wait hook, which runs before every write.
class OutputFile : public ByteSink {
 public:
  static OutputFile Create(std::string_view name);

  void Write(const char* data, std::size_t size) override;
  void Close();
  bool IsOpen() const { return handle_.IsOpen(); }
  const std::string& Path() const { return handle_.Path(); }

 private:
  friend class ReplacementFile;
  OutputFile(FileHandle handle, bool waits) : handle_(std::move(handle)), waits_(waits) {}
  FileHandle handle_;
  bool waits_;  // a pipe or device, left non-blocking: writes wait in the hook
  bool slow_ = false;  // a regular file whose last write took long
};

/// Output that takes the place of an existing file only once it is whole:
/// written to a temporary file beside it (".NAME.XXXXXX", with the file's
/// permissions) and renamed over it by Commit(). Until then the file stays
/// as it was; without Commit() the temporary file is deleted when the object
/// goes, on every way out.
class ReplacementFile : public ByteSink {
 public:
  /// Creates the temporary file beside the file that `name` leads to, after
  /// name resolution and symbolic links.
  static ReplacementFile Create(std::string_view name);
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ~ReplacementFile() override;

  void Write(const char* data, std::size_t size) override { output_.Write(data, size); }
  /// Writes the temporary file through to the disk, closes it and renames it
  /// over the file it replaces.
  void Commit();
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  ReplacementFile(OutputFile output, std::string temporary, std::string target)
      : output_(std::move(output)), temporary_(std::move(temporary)), target_(std::move(target)) {}
  OutputFile output_;
  std::string temporary_;  // empty once committed or handed on
  std::string target_;
};

/// Deletes a file by name.
void DeleteFile(std::string_view name);

/// Number of files open right now.
std::size_t OpenFileCount();
/// Closes every open file. Their objects stay valid and report closed.
void CloseEveryOpenFile();

}  // namespace citeweld
