#include "engine/byte_order_mark.h"

#include <algorithm>
#include <cstring>

namespace citeweld {

std::size_t WithoutByteOrderMark::Read(char* buffer, std::size_t size) {
  if (!started_) {
    started_ = true;
    // The mark may come in pieces from a slow source: gather three bytes.
    while (head_size_ < 3) {
      const std::size_t n = source_.Read(head_ + head_size_, 3 - head_size_);
      if (n == 0) break;
      head_size_ += n;
    }
    if (head_size_ == 3 && std::memcmp(head_, "\xEF\xBB\xBF", 3) == 0) {
      skipped_ = true;
      head_size_ = 0;
    }
  }
  if (head_pos_ < head_size_ && size > 0) {
    // The first bytes, when they were not a mark, then as much more as fits.
    const std::size_t n = std::min(size, head_size_ - head_pos_);
    std::memcpy(buffer, head_ + head_pos_, n);
    head_pos_ += n;
    return n < size ? n + source_.Read(buffer + n, size - n) : n;
  }
  return source_.Read(buffer, size);
}

}  // namespace citeweld
