#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace citeweld {

/// Where bytes are read from: an open file, or memory in tests.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads up to `size` bytes; returns 0 only at the end. A failure throws.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

/// Where bytes are written to: an open file, or memory in tests.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Writes all `size` bytes or throws a Failure.
  virtual void Write(const char* data, std::size_t size) = 0;
};

/// Bytes held in memory, handed out at most `chunk` at a time.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view data, std::size_t chunk = static_cast<std::size_t>(-1))
      : data_(data), chunk_(chunk == 0 ? 1 : chunk) {}
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::string_view data_;
  std::size_t chunk_;
};

/// Collects written bytes. With a capacity it fails like a full disk
/// (error 61) once the bytes would not fit.
class MemorySink : public ByteSink {
 public:
  MemorySink() = default;
  explicit MemorySink(std::size_t capacity) : capacity_(capacity) {}
  void Write(const char* data, std::size_t size) override;
  const std::string& Data() const { return data_; }

 private:
  std::string data_;
  std::size_t capacity_ = static_cast<std::size_t>(-1);
};

}  // namespace citeweld
