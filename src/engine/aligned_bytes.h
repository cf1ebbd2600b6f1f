#pragma once

#include <cstddef>
#include <memory>

namespace citeweld {

/// Where the large buffers of the reader and the writer start: at a multiple
/// of 64 bytes. The kernel copies file data several times more slowly when a
/// buffer stands 1 to 31 bytes past a page boundary relative to the file
/// position, which is where a plain heap block of a megabyte may start (16
/// bytes into its first page); reads come in whole pages, so this keeps
/// every one of them on the fast path.
inline constexpr std::size_t kBufferAlignment = 64;

/// A buffer of bytes that starts at a multiple of kBufferAlignment. It lives
/// inside an ordinary heap block a little larger than itself, which the
/// allocator reuses as well as any other (aligned allocations of this size
/// tend to leave gaps that grow the heap with every new buffer).
class AlignedBytes {
 public:
  explicit AlignedBytes(std::size_t size)
      : block_(new char[size + kBufferAlignment - 1]), bytes_(Align(block_.get(), size)) {}

  char* get() const { return bytes_; }
  char& operator[](std::size_t i) const { return bytes_[i]; }

 private:
  static char* Align(char* block, std::size_t size) {
    void* start = block;
    std::size_t room = size + kBufferAlignment - 1;
    return static_cast<char*>(std::align(kBufferAlignment, size, start, room));
  }

  std::unique_ptr<char[]> block_;
  char* bytes_;
};

}  // namespace citeweld
