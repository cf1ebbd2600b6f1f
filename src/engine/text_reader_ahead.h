#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/text_reader.h"

namespace citeweld {

/// The refill after the current one, read and marked on a thread of its
/// own into a second buffer, which trades places with the reader's.
class TextReader::Ahead {
 public:
  /// Starts reading the next `size` bytes of `source`. Throws
  /// std::system_error when no thread can be started.
  Ahead(ByteSource& source, std::size_t size, LineByteMapper map);
  /// Waits for a read under way, then stops.
  ~Ahead();
  Ahead(const Ahead&) = delete;
  Ahead& operator=(const Ahead&) = delete;

  /// Waits for the refill, swaps it with the reader's buffer and marks,
  /// whose memory the next refill then takes, and returns what was read;
  /// throws what the source threw.
  Refill Take(AlignedBytes& buffer, std::unique_ptr<std::uint64_t[]>& marks,
              std::unique_ptr<std::uint32_t[]>& mark_at);

 private:
  void Reading();

  ByteSource& source_;
  const std::size_t size_;
  const LineByteMapper map_;
  AlignedBytes buffer_;
  std::unique_ptr<std::uint64_t[]> marks_;
  std::unique_ptr<std::uint32_t[]> mark_at_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool full_ = false;  // a refill waits to be taken
  bool stop_ = false;
  Refill refill_;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace citeweld
