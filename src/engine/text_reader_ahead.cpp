/*
 * A background thread and the reader trade one pair of buffers, and full_ says whose turn it is:
 * the thread fills its own while full_ is false, without holding the lock, and Take swaps them
 * while it is true. An empty refill or one ending at Ctrl-Z is the last, so once it has been taken
 * another Take would wait forever.
 */
#include "engine/text_reader_ahead.h"

#include <utility>

namespace citeweld {

// Entries of the list of marks written past the last one (see ListWord).
constexpr std::size_t kAheadListSlack = 8;

TextReader::Ahead::Ahead(ByteSource& source, std::size_t size, LineByteMapper map)
    : source_(source),
      size_(size),
      map_(map),
      buffer_(size + kLineSlack),
      marks_(new std::uint64_t[size / 64 + 1]()),
      mark_at_(new std::uint32_t[size + 1 + kAheadListSlack]) {
  // Started in the body, when every member is initialised, because Reading uses them at once.
  thread_ = std::thread([this] { Reading(); });
}

void TextReader::Ahead::Reading() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || !full_; });
      if (stop_) return;
    }
    Refill refill;
    std::exception_ptr failure;
    try {
      refill = ReadMarked(source_, buffer_.get(), size_, map_, marks_.get(), mark_at_.get());
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      refill_ = refill;
      failure_ = failure;
      full_ = true;
    }
    changed_.notify_all();
    // Nothing is read after the end, a Ctrl-Z or a failure.
    if (failure || refill.read == 0 || refill.ctrl_z) return;
  }
}

TextReader::Refill TextReader::Ahead::Take(AlignedBytes& buffer,
                                           std::unique_ptr<std::uint64_t[]>& marks,
                                           std::unique_ptr<std::uint32_t[]>& mark_at) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return full_; });
  // full_ stays true here, so a further Take throws the same failure again instead of waiting for
  // a thread that has ended.
  if (failure_) std::rethrow_exception(failure_);
  std::swap(buffer, buffer_);
  std::swap(marks, marks_);
  std::swap(mark_at, mark_at_);
  const Refill refill = refill_;
  full_ = false;
  lock.unlock();
  changed_.notify_all();
  return refill;
}

TextReader::Ahead::~Ahead() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

}  // namespace citeweld
