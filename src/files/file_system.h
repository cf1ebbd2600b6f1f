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
/// CloseEveryOpenFile(). Every failure throws a Failure.
class InputFile : public ByteSource {
 public:
  /// Opens an existing file for reading; a directory fails with error 75.
  static InputFile Open(std::string_view name);

  std::size_t Read(char* buffer, std::size_t size) override;
  void Close() { handle_.Close(); }
  bool IsOpen() const { return handle_.IsOpen(); }
  const std::string& Path() const { return handle_.Path(); }

 private:
  explicit InputFile(FileHandle handle) : handle_(std::move(handle)) {}
  FileHandle handle_;
};

/// A file open for writing, created or emptied. Every failure, closing
/// included, throws a Failure; the destructor closes quietly.
class OutputFile : public ByteSink {
 public:
  static OutputFile Create(std::string_view name);

  void Write(const char* data, std::size_t size) override;
  void Close();
  bool IsOpen() const { return handle_.IsOpen(); }
  const std::string& Path() const { return handle_.Path(); }

 private:
  explicit OutputFile(FileHandle handle) : handle_(std::move(handle)) {}
  FileHandle handle_;
};

/// Deletes a file by name.
void DeleteFile(std::string_view name);

/// Number of files open right now.
std::size_t OpenFileCount();
/// Closes every open file. Their objects stay valid and report closed.
void CloseEveryOpenFile();

}  // namespace citeweld
