/*
 * Couples a byte source or sink to its user through a BytePipe, with a worker thread at the far
 * end. Each worker loops until a transfer returns 0 or throws, and parks the exception in failure_
 * for the user's thread to rethrow. Closing the pipe marks an orderly end; abandoning it breaks
 * off a side that may be blocked, which is why the destructors abandon before they join.
 */
#include "files/read_ahead.h"

#include <system_error>

#include "files/failure.h"

namespace citeweld {

void ReadAhead::Start() {
  started_ = true;
  try {
    thread_ = std::thread([this] {
      try {
        while (pipe_.FillFrom(source_) > 0) {
        }
      } catch (...) {
        failure_ = std::current_exception();
      }
      // Reached after a failure too: the reader looks at failure_ only once the pipe reports its
      // end.
      pipe_.CloseWriting();
    });
  } catch (const std::system_error&) {
    straight_ = true;  // no thread to spare: one thread does it all
  }
}

std::size_t ReadAhead::Read(char* buffer, std::size_t size) {
  if (!started_) Start();
  if (straight_) return source_.Read(buffer, size);
  const std::size_t n = pipe_.Read(buffer, size);
  if (n == 0 && failure_) std::rethrow_exception(failure_);
  return n;
}

ReadAhead::~ReadAhead() {
  if (!thread_.joinable()) return;
  pipe_.Abandon();
  thread_.join();
}

WriteBehind::WriteBehind(ByteSink& sink, BytePipe* also_abandon, std::size_t capacity)
    : sink_(sink), pipe_(capacity) {
  try {
    thread_ = std::thread([this, also_abandon] {
      try {
        while (pipe_.DrainInto(sink_) > 0) {
        }
      } catch (...) {
        failure_ = std::current_exception();
        pipe_.Abandon();  // the next write learns of it
        if (also_abandon != nullptr) also_abandon->Abandon();
      }
    });
  } catch (const std::system_error&) {
    straight_ = true;
  }
}

void WriteBehind::Rethrow() {
  // The join makes the worker's failure_ safe to read here.
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  throw Failure(error_number::kDeviceIoError);
}

void WriteBehind::Write(const char* data, std::size_t size) {
  if (straight_) {
    sink_.Write(data, size);
    return;
  }
  try {
    pipe_.Write(data, size);
  } catch (const Failure&) {
    Rethrow();  // the pipe was abandoned: the sink failed
  }
}

void WriteBehind::Finish() {
  if (straight_) return;
  // Closing, not abandoning, lets the worker drain what the pipe still holds before DrainInto()
  // returns 0.
  pipe_.CloseWriting();
  thread_.join();
  if (failure_) std::rethrow_exception(failure_);
}

void WriteBehind::ThrowOwnFailure() {
  if (thread_.joinable()) {
    pipe_.Abandon();
    thread_.join();
  }
  if (failure_) std::rethrow_exception(failure_);
}

WriteBehind::~WriteBehind() {
  if (!thread_.joinable()) return;
  pipe_.Abandon();
  thread_.join();
}

}  // namespace citeweld
