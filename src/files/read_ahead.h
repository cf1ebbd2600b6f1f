#pragma once

#include <cstddef>
#include <exception>
#include <thread>

#include "files/byte_pipe.h"
#include "files/byte_stream.h"

namespace citeweld {

/// Reads a source on a thread of its own, up to the pipe's capacity ahead
/// of the reader, so that reading a file and working on what was read
/// overlap. A failure of the source comes out of Read() after the bytes
/// before it. When no thread can be started, it reads straight.
class ReadAhead : public ByteSource {
 public:
  explicit ReadAhead(ByteSource& source, std::size_t capacity = std::size_t{2} << 20)
      : source_(source), pipe_(capacity) {}
  /// Stops the reading thread, even one that waits for its source.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// Readable once the reader has gone: a source that may wait (a pipe)
  /// should give up its wait then (InputFile::GiveUpWhenReadable).
  int AbandonedFd() const { return pipe_.AbandonedFd(); }

  /// The thread starts at the first read.
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  void Start();

  ByteSource& source_;
  BytePipe pipe_;
  std::thread thread_;
  bool started_ = false;
  bool straight_ = false;        // no thread: reads go to the source
  std::exception_ptr failure_;   // the source's, set before the pipe closes
};

/// Writes to a sink on a thread of its own, so that making the output and
/// writing it overlap. A failure of the sink comes out of the next Write()
/// or of Finish(); it also abandons `also_abandon`, when given, so that a
/// writer of that pipe that waits for its own input learns of it at once.
/// When no thread can be started, it writes straight.
class WriteBehind : public ByteSink {
 public:
  explicit WriteBehind(ByteSink& sink, BytePipe* also_abandon = nullptr,
                       std::size_t capacity = std::size_t{2} << 20);
  /// Without Finish(), drops what was not yet written and stops the thread.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  void Write(const char* data, std::size_t size) override;
  /// Waits until everything is in the sink; throws the sink's failure.
  void Finish();
  /// After a failure elsewhere, which the sink's may have caused: stops the
  /// writing and throws the sink's failure, if it had one.
  void ThrowOwnFailure();

 private:
  [[noreturn]] void Rethrow();

  ByteSink& sink_;
  BytePipe pipe_;
  std::thread thread_;
  bool straight_ = false;
  std::exception_ptr failure_;  // the sink's, set before the pipe is abandoned
};

}  // namespace citeweld
