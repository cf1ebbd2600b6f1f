#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "files/byte_stream.h"

namespace citeweld {

/// The work file as a bounded pipe in memory: pass one writes into it on
/// one thread while pass two reads it on another, so the two passes run at
/// once and the work file's bytes never go through the file system.
class WorkPipe : public ByteSink, public ByteSource {
 public:
  explicit WorkPipe(std::size_t capacity = std::size_t{2} << 20);
  ~WorkPipe();
  WorkPipe(const WorkPipe&) = delete;
  WorkPipe& operator=(const WorkPipe&) = delete;

  /// Writes all bytes, waiting while the pipe is full. Throws
  /// Failure(kDeviceIoError) once the reader has abandoned it.
  void Write(const char* data, std::size_t size) override;
  /// No more bytes will come; the reader sees the end after the rest.
  void CloseWriting();

  /// Reads up to `size` bytes, waiting while the pipe is empty; 0 only at
  /// the end.
  std::size_t Read(char* buffer, std::size_t size) override;
  /// The reader gives up: a waiting or later Write fails, and AbandonedFd()
  /// becomes readable.
  void Abandon();
  /// A descriptor that becomes readable when the reader gives up, for a
  /// writer that waits for its own input meanwhile (see DescriptorSource).
  int AbandonedFd() const { return abandoned_fd_; }

 private:
  std::mutex mutex_;
  std::condition_variable readable_;
  std::condition_variable writable_;
  std::unique_ptr<char[]> ring_;
  std::size_t capacity_;
  std::uint64_t written_ = 0;  // bytes put in since the start
  std::uint64_t read_ = 0;     // bytes taken out since the start
  bool closed_ = false;
  bool abandoned_ = false;
  int abandoned_fd_ = -1;  // an eventfd
};

}  // namespace citeweld
