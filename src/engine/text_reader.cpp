#include "engine/text_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <system_error>

#include "engine/text_reader_ahead.h"
#include "files/failure.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace citeweld {

namespace {


// Largest buffer, so that every position fits the list of marks.
constexpr std::size_t kMaxBuffer = std::size_t{1} << 30;

// Entries of the list of marks written past the last one (see ListWord).
constexpr std::size_t kListSlack = 8;

// Writes the positions of the set bits of `bits` (base + bit number) at
// `out` and returns the position after them. Four are written without a
// test, into the slack when there are fewer, and four more in one step when
// there are more; a text with lines of more than 16 bytes, CR LF included,
// never takes the branch, and a word of 64 bytes rarely holds more than 8.
// `Bits` supplies Count (set bits) and Zeros (trailing zero bits, 64 for 0).
template <typename Bits>
inline std::uint32_t* ListWord(std::uint64_t bits, std::uint32_t base, std::uint32_t* out) {
  const int count = Bits::Count(bits);
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    out[i] = base + static_cast<std::uint32_t>(Bits::Zeros(bits));
    bits &= bits - 1;
  }
  if (count > 4) {
#pragma GCC unroll 4
    for (int i = 4; i < 8; ++i) {
      out[i] = base + static_cast<std::uint32_t>(Bits::Zeros(bits));
      bits &= bits - 1;
    }
    for (int i = 8; i < count; ++i) {
      out[i] = base + static_cast<std::uint32_t>(Bits::Zeros(bits));
      bits &= bits - 1;
    }
  }
  return out + count;
}

// Lists the set bits of the first `size` bits of `words`; returns how many.
template <typename Bits>
inline std::size_t ListBits(const std::uint64_t* words, std::size_t size, std::uint32_t* out) {
  std::uint32_t* const start = out;
  const std::size_t whole = size / 64;
  for (std::size_t w = 0; w < whole; ++w) {
    out = ListWord<Bits>(words[w], static_cast<std::uint32_t>(w * 64), out);
  }
  if (size % 64 != 0) {
    // Bits at and after `size` belong to a cut Ctrl-Z or are 0.
    out = ListWord<Bits>(words[whole] & ((std::uint64_t{1} << (size % 64)) - 1),
                         static_cast<std::uint32_t>(whole * 64), out);
  }
  return static_cast<std::size_t>(out - start);
}

using MarkLister = std::size_t (*)(const std::uint64_t* words, std::size_t size,
                                   std::uint32_t* out);

struct PortableBits {
  static int Count(std::uint64_t bits) { return std::popcount(bits); }
  static int Zeros(std::uint64_t bits) { return std::countr_zero(bits); }
};

std::size_t ListMarksPortably(const std::uint64_t* words, std::size_t size, std::uint32_t* out) {
  return ListBits<PortableBits>(words, size, out);
}

#if defined(__x86_64__)
// With the processor's own bit count and trailing-zero count, several times
// quicker than the library's.
struct ProcessorBits {
  __attribute__((target("popcnt,bmi"))) static int Count(std::uint64_t bits) {
    return static_cast<int>(_mm_popcnt_u64(bits));
  }
  __attribute__((target("popcnt,bmi"))) static int Zeros(std::uint64_t bits) {
    return static_cast<int>(_tzcnt_u64(bits));
  }
};

__attribute__((target("popcnt,bmi"), flatten)) std::size_t ListMarksWithPopcnt(
    const std::uint64_t* words, std::size_t size, std::uint32_t* out) {
  return ListBits<ProcessorBits>(words, size, out);
}
#endif

MarkLister BestMarkLister() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi")) {
    return ListMarksWithPopcnt;
  }
#endif
  return ListMarksPortably;
}

}  // namespace

TextReader::TextReader(ByteSource& source, std::size_t buffer_size,
                       std::size_t max_line_length)
    : source_(source),
      buffer_size_(std::clamp<std::size_t>(buffer_size, 1, kMaxBuffer)),
      max_line_length_(max_line_length),
      buffer_(buffer_size_ + kLineSlack),
      line_marks_(new std::uint64_t[buffer_size_ / 64 + 1]()),
      mark_at_(new std::uint32_t[buffer_size_ + 1 + kListSlack]),
      map_line_bytes_(BestLineByteMapper()) {}

TextReader::~TextReader() = default;

// Reads into `buffer`, cuts the text at a Ctrl-Z and lists the marks.
TextReader::Refill TextReader::ReadMarked(ByteSource& source, char* buffer, std::size_t size,
                                          LineByteMapper map, std::uint64_t* marks,
                                          std::uint32_t* mark_at) {
  Refill refill;
  refill.read = refill.text = source.Read(buffer, size);
  if (refill.read == 0) return refill;
  if (map(buffer, refill.read, marks)) {
    // The text ends at the first Ctrl-Z, and nothing after it is read.
    refill.text = static_cast<std::size_t>(
        static_cast<const char*>(std::memchr(buffer, kCtrlZ, refill.read)) - buffer);
    refill.ctrl_z = true;
  }
  if (refill.text > 0) ListMarks(marks, refill.text, mark_at);
  return refill;
}

bool TextReader::Fill() {
  if (source_done_ || ended_) return false;
  buffer_offset_ += filled_;
  pos_ = end_ = filled_ = 0;
  const Refill refill =
      ahead_ ? ahead_->Take(buffer_, line_marks_, mark_at_)
             : ReadMarked(source_, buffer_.get(), buffer_size_, map_line_bytes_, line_marks_.get(),
                          mark_at_.get());
  if (refill.read == 0) {
    source_done_ = true;
    return false;
  }
  filled_ = refill.read;
  if (refill.ctrl_z) {
    source_done_ = true;
    counts_.ctrl_z = true;
    counts_.ctrl_z_offset = buffer_offset_ + refill.text;
  } else if (read_ahead_ && !ahead_) {
    StartAhead();  // the first refill was read here, the next ones ahead
  }
  pos_ = 0;
  end_ = refill.text;
  if (end_ == 0) return false;
  if (count_line_ends_) CountBytes(end_);
  mark_ = 0;
  return true;
}

void TextReader::StartAhead() {
  try {
    ahead_ = std::make_unique<Ahead>(source_, buffer_size_, map_line_bytes_);
  } catch (const std::system_error&) {
    read_ahead_ = false;  // no thread to spare: read as usual
  } catch (const std::bad_alloc&) {
    read_ahead_ = false;
  }
}

// Lists the marks of the first `size` bytes, then `size` itself, which stops
// every search at the end.
void TextReader::ListMarks(const std::uint64_t* marks, std::size_t size, std::uint32_t* mark_at) {
  static const MarkLister list = BestMarkLister();
  mark_at[list(marks, size, mark_at)] = static_cast<std::uint32_t>(size);
}

// Counts the line ends and NULs of the text in the buffer, from its list
// of marks. Every CR ends a line, with the LF right after it when there is
// one (also at the start of the next refill); every other LF ends a line;
// NULs are dropped.
void TextReader::CountBytes(std::size_t size) {
  if (size == 0) return;
  const char* const b = buffer_.get();
  Counts& c = counts_;
  if (cr_last_ && b[0] == kLf) {
    --c.cr_ends;  // the CR that ended the last refill, with its LF after all
    ++c.crlf_ends;
  }
  for (std::size_t i = 0;; ++i) {
    const std::size_t at = mark_at_[i];
    if (at == size) break;
    const char byte = b[at];
    if (byte == kCr) {
      if (at + 1 < size && b[at + 1] == kLf) {
        ++c.crlf_ends;
        ++i;  // its LF
      } else {
        ++c.cr_ends;
      }
    } else if (byte == kLf) {
      if (at > 0 || !(cr_last_)) ++c.lf_ends;
    } else {
      ++c.nul_bytes;
    }
  }
  cr_last_ = b[size - 1] == kCr;
}

bool TextReader::AtEndAfterRefill() {
  for (;;) {
    if (ended_) return true;
    // Refilling is safe here: a line that is a view into the buffer always
    // leaves unread bytes behind it (see ReadTextLine).
    if (pos_ == end_ && !Fill()) {
      ended_ = true;
      return true;
    }
    if (pending_cr_) {
      pending_cr_ = false;
      if (buffer_[pos_] == kLf) {
        ++pos_;
        SeekMarks();
        continue;
      }
    }
    return false;
  }
}

std::string_view TextReader::ReadLineSlowly() {
  if (AtEnd()) throw Failure(error_number::kInputPastEnd);
  // After a very long line, give its memory back rather than keep it. Lines
  // that take the short way leave spill_ alone, so this waits at most until
  // the line that spans the next refill.
  if (spill_.capacity() > buffer_size_ + kKeptSpill) std::vector<char>().swap(spill_);
  spill_size_ = 0;
  spilled_length_ = 0;
  blank_past_head_ = true;
  head_tested_ = false;
  whole_line_ = false;
  if (spill_.size() < kLineSlack) spill_.resize(kLineSlack);
  bool spilled = false;
  for (;;) {
    if (pos_ == end_ && !Fill()) {
      // The last line ends at the end of the text without a line end.
      ended_ = true;
      counts_.unended = true;
      return Spilled();
    }
    const std::size_t hit = TakeMark(mark_);
    const std::string_view piece(buffer_.get() + pos_, hit - pos_);
    if (hit == end_) {
      Keep(piece);
      spilled = true;
      pos_ = end_;
      continue;
    }
    pos_ = hit + 1;
    if (buffer_[hit] == kNul) {
      Keep(piece);
      spilled = true;
      continue;
    }
    if (buffer_[hit] == kCr) {
      if (pos_ == end_) {
        pending_cr_ = true;
      } else if (buffer_[pos_] == kLf) {
        ++pos_;
        TakeMark(mark_);
      }
    }
    // A view must leave unread bytes behind it, so that the look-ahead test
    // never refills the buffer under it; otherwise the line is copied.
    if (spilled || (pos_ == end_ && !source_done_)) {
      Keep(piece);
      return Spilled();
    }
    if (piece.size() > max_line_length_) TooLong();
    return piece;
  }
}

}  // namespace citeweld
