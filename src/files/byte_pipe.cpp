#include "files/byte_pipe.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "files/failure.h"

namespace citeweld {
namespace {

// Where the ring starts: at a multiple of 64 bytes, as the engine's buffers
// do, so that the kernel's copies to and from files take their fast path.
constexpr std::size_t kRingAlignment = 64;

char* Aligned(char* block, std::size_t size) {
  void* start = block;
  std::size_t room = size + kRingAlignment - 1;
  return static_cast<char*>(std::align(kRingAlignment, size, start, room));
}

}  // namespace

// Not cleared: bytes are read only once written, and pages untouched stay
// unmapped (a short run never maps most of the ring).
BytePipe::BytePipe(std::size_t capacity)
    : block_(std::make_unique_for_overwrite<char[]>(capacity + kRingAlignment - 1)),
      ring_(Aligned(block_.get(), capacity)),
      capacity_(capacity),
      abandoned_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

BytePipe::~BytePipe() {
  if (abandoned_fd_ >= 0) ::close(abandoned_fd_);
}

// Each side wakes the other only when it waits and what it waits for has
// come: a wake-up per small write would cost more than the copy.
void BytePipe::WaitWritable(std::unique_lock<std::mutex>& lock) {
  writer_waits_ = true;
  writable_.wait(lock, [&] { return abandoned_ || written_ - read_ < capacity_; });
  writer_waits_ = false;
  if (abandoned_) throw Failure(error_number::kDeviceIoError);
}

void BytePipe::WaitReadable(std::unique_lock<std::mutex>& lock, std::size_t enough) {
  reader_needs_ = enough;
  readable_.wait(lock, [&] { return closed_ || abandoned_ || written_ - read_ >= enough; });
  reader_needs_ = 0;
}

void BytePipe::Written(std::unique_lock<std::mutex>& lock, std::size_t n) {
  written_ += n;
  const bool wake = reader_needs_ != 0 && written_ - read_ >= reader_needs_;
  lock.unlock();
  if (wake) readable_.notify_one();
}

void BytePipe::Taken(std::unique_lock<std::mutex>& lock, std::size_t n) {
  read_ += n;
  const bool wake = writer_waits_;
  lock.unlock();
  if (wake) writable_.notify_one();
}

void BytePipe::Write(const char* data, std::size_t size) {
  while (size > 0) {
    std::unique_lock lock(mutex_);
    WaitWritable(lock);
    const std::size_t at = static_cast<std::size_t>(written_ % capacity_);
    const std::size_t room = capacity_ - static_cast<std::size_t>(written_ - read_);
    const std::size_t n = std::min({size, room, capacity_ - at});
    lock.unlock();
    // Only the writer touches the free part of the ring.
    std::memcpy(ring_ + at, data, n);
    lock.lock();
    Written(lock, n);
    data += n;
    size -= n;
  }
}

std::size_t BytePipe::FillFrom(ByteSource& source) {
  std::unique_lock lock(mutex_);
  WaitWritable(lock);
  const std::size_t at = static_cast<std::size_t>(written_ % capacity_);
  const std::size_t room = capacity_ - static_cast<std::size_t>(written_ - read_);
  lock.unlock();
  // Only the writer touches the free part of the ring.
  const std::size_t n = source.Read(ring_ + at, std::min(room, capacity_ - at));
  lock.lock();
  Written(lock, n);
  return n;
}

std::size_t BytePipe::DrainInto(ByteSink& sink) {
  std::unique_lock lock(mutex_);
  WaitReadable(lock, capacity_ / 4);
  const std::size_t held = static_cast<std::size_t>(written_ - read_);
  if (held == 0 || abandoned_) return 0;
  const std::size_t at = static_cast<std::size_t>(read_ % capacity_);
  lock.unlock();
  // Only the reader touches the filled part of the ring.
  const std::size_t n = std::min(held, capacity_ - at);
  sink.Write(ring_ + at, n);
  lock.lock();
  Taken(lock, n);
  return n;
}

void BytePipe::CloseWriting() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  readable_.notify_one();
}

std::size_t BytePipe::Read(char* buffer, std::size_t size) {
  // Waits for a good part of what is asked, so that the reader's refills
  // stay large even while it keeps up with the writer.
  const std::size_t enough = std::min(size, capacity_ / 4);
  std::unique_lock lock(mutex_);
  WaitReadable(lock, enough);
  const std::size_t n = std::min(size, static_cast<std::size_t>(written_ - read_));
  if (n == 0 || abandoned_) return 0;
  const std::size_t at = static_cast<std::size_t>(read_ % capacity_);
  lock.unlock();
  // Only the reader touches the filled part of the ring.
  const std::size_t first = std::min(n, capacity_ - at);
  std::memcpy(buffer, ring_ + at, first);
  std::memcpy(buffer + first, ring_, n - first);
  lock.lock();
  Taken(lock, n);
  return n;
}

void BytePipe::Abandon() {
  {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
  }
  writable_.notify_one();
  readable_.notify_one();
  if (abandoned_fd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(abandoned_fd_, &one, sizeof one);
  }
}

}  // namespace citeweld
