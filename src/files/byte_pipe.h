#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "files/byte_stream.h"

namespace citeweld {

/// A bounded pipe in memory between two threads: one writes into it while
/// the other reads from it. The form's two passes run at once through one
/// (the work file's bytes never go through the file system), and files are
/// read ahead and written behind through others.
class BytePipe : public ByteSink, public ByteSource {
 public:
  explicit BytePipe(std::size_t capacity = std::size_t{2} << 20);
  ~BytePipe();
  BytePipe(const BytePipe&) = delete;
  BytePipe& operator=(const BytePipe&) = delete;

  /// Writes all bytes, waiting while the pipe is full. Throws
  /// Failure(kDeviceIoError) once the reader has abandoned it.
  void Write(const char* data, std::size_t size) override;
  /// No more bytes will come; the reader sees the end after the rest.
  void CloseWriting();
  /// Reads from `source` straight into the pipe, once there is room;
  /// returns what was read, 0 at the source's end. Throws like Write, and
  /// whatever the source throws.
  std::size_t FillFrom(ByteSource& source);

  /// Reads up to `size` bytes, waiting while the pipe is empty; 0 only at
  /// the end, or once the reader has abandoned it (which ends a read that
  /// waits on another thread).
  std::size_t Read(char* buffer, std::size_t size) override;
  /// Writes what the pipe holds straight into `sink`, once there is a good
  /// part of it; returns what was written, 0 at the end.
  std::size_t DrainInto(ByteSink& sink);
  /// The reader gives up: a waiting or later Write fails, a waiting or later
  /// Read returns 0, and AbandonedFd() becomes readable.
  void Abandon();
  /// A descriptor that becomes readable when the reader gives up, for a
  /// writer that waits for its own input meanwhile (InputFile::GiveUpWhenReadable).
  int AbandonedFd() const { return abandoned_fd_; }

 private:
  void WaitWritable(std::unique_lock<std::mutex>& lock);
  void WaitReadable(std::unique_lock<std::mutex>& lock, std::size_t enough);
  void Written(std::unique_lock<std::mutex>& lock, std::size_t n);
  void Taken(std::unique_lock<std::mutex>& lock, std::size_t n);

  std::mutex mutex_;
  std::condition_variable readable_;
  std::condition_variable writable_;
  std::unique_ptr<char[]> block_;
  char* ring_;  // capacity_ bytes in block_
  std::size_t capacity_;
  std::uint64_t written_ = 0;  // bytes put in since the start
  std::uint64_t read_ = 0;     // bytes taken out since the start
  std::size_t reader_needs_ = 0;  // what a waiting reader waits for, else 0
  bool writer_waits_ = false;
  bool closed_ = false;
  bool abandoned_ = false;
  int abandoned_fd_ = -1;  // an eventfd
};

}  // namespace citeweld
