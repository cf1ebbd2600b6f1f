#include "survey/download_scan.h"

namespace citeweld {

void Utf8Check::Feed(const unsigned char* p, std::size_t size, std::uint64_t offset) {
  if (!ok_) return;
  std::size_t i = 0;
  while (i < size) {
    if (need_ == 0) {
      // Runs of ASCII, 16 bytes at a time.
      while (size - i >= 16) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, p + i, 8);
        std::memcpy(&b, p + i + 8, 8);
        if (((a | b) & 0x8080808080808080u) != 0) break;
        i += 16;
      }
      if (i == size) break;
      const unsigned char c = p[i];
      if (c < 0x80) {
        ++i;
        continue;
      }
      start_ = offset + i;
      low_ = 0x80;
      high_ = 0xBF;
      if (c >= 0xC2 && c <= 0xDF) {
        need_ = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        need_ = 2;
        if (c == 0xE0) low_ = 0xA0;   // no overlong forms
        if (c == 0xED) high_ = 0x9F;  // no surrogates
      } else if (c >= 0xF0 && c <= 0xF4) {
        need_ = 3;
        if (c == 0xF0) low_ = 0x90;
        if (c == 0xF4) high_ = 0x8F;  // nothing past U+10FFFF
      } else {
        ok_ = false;
        first_bad_ = start_;
        return;
      }
      ++i;
      continue;
    }
    const unsigned char c = p[i];
    if (c < low_ || c > high_) {
      ok_ = false;
      first_bad_ = start_;
      return;
    }
    low_ = 0x80;
    high_ = 0xBF;
    --need_;
    ++i;
  }
}

bool Utf8Check::Finish(std::uint64_t) {
  if (ok_ && need_ != 0) {
    ok_ = false;
    first_bad_ = start_;
  }
  return ok_;
}

std::size_t LineScanner::Fill() {
  if (ended_) return 0;
  std::size_t n = source_.Read(buffer_.get(), buffer_size_);
  // A byte-order mark is looked for in the first three bytes, however the
  // source hands them out.
  while (first_fill_ && n > 0 && n < 3) {
    const std::size_t more = source_.Read(buffer_.get() + n, buffer_size_ - n);
    if (more == 0) break;
    n += more;
  }
  facts_.size += n;
  if (n == 0) return 0;
  std::size_t text = n;
  if (map_(buffer_.get(), n, marks_.get())) {
    // The text ends at the first Ctrl-Z.
    text = static_cast<std::size_t>(
        static_cast<const char*>(std::memchr(buffer_.get(), '\x1a', n)) - buffer_.get());
    ended_ = true;
    facts_.ctrl_z = true;
    facts_.ctrl_z_offset = text_offset_ + text;
    // Marks past the Ctrl-Z would be taken for line ends.
    const std::size_t word = text / 64;
    marks_[word] &= (std::uint64_t{1} << (text % 64)) - 1;
    for (std::size_t w = word + 1; w <= (n - 1) / 64; ++w) marks_[w] = 0;
  }
  if (text % 64 == 0) marks_[text / 64] = 0;
  marks_[text / 64] |= std::uint64_t{1} << (text % 64);
  return text;
}

void LineScanner::Keep(const char* p, std::size_t n) {
  keeping_ = true;
  kept_length_ += n;
  const std::size_t room = kHeadKept - head_size_;
  const std::size_t take = n < room ? n : room;
  if (take > 0) std::memcpy(head_ + head_size_, p, take);
  head_size_ += take;
  if (kept_all_blank_) {
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] != ' ') {
        kept_all_blank_ = false;
        break;
      }
    }
  }
}

}  // namespace citeweld
