#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "engine/aligned_bytes.h"
#include "engine/line_byte_scan.h"
#include "files/byte_stream.h"

namespace citeweld {

/// What the survey learns of a download byte by byte.
struct ByteFacts {
  std::uint64_t size = 0;  ///< bytes read, also those after a Ctrl-Z
  bool bom = false;        ///< a UTF-8 byte-order mark opens the text
  std::uint64_t lines = 0;
  std::uint64_t crlf = 0;       ///< lines ended by CR LF
  std::uint64_t cr = 0;         ///< lines ended by a lone CR
  std::uint64_t lf = 0;         ///< lines ended by a lone LF
  std::uint64_t unended = 0;    ///< the last line, when the text ends inside it
  std::uint64_t nul_bytes = 0;  ///< dropped
  bool ctrl_z = false;          ///< a Ctrl-Z ends the text
  std::uint64_t ctrl_z_offset = 0;
  bool utf8 = true;                  ///< the text (BOM and Ctrl-Z apart) is valid UTF-8
  std::uint64_t first_bad_utf8 = 0;  ///< offset of the first byte that breaks it
  std::uint64_t longest_line = 0;
  std::uint64_t longest_line_number = 0;  ///< counted from 1
};

/// One line as the scanner hands it out: its first bytes (all of them for
/// most lines), its whole length, and for a line longer than its head
/// whether every byte of it is a blank.
struct ScannedLine {
  std::string_view head;
  std::uint64_t length = 0;
  bool all_blank_beyond_head = false;  ///< meaningful only when length > head.size()
};

/// Validates UTF-8 across pieces of text: overlong forms, surrogates and
/// code points past U+10FFFF are faults, as is a sequence cut off at the end.
class Utf8Check {
 public:
  /// Checks `size` more bytes that stand at `offset` in the text.
  void Feed(const unsigned char* p, std::size_t size, std::uint64_t offset);
  /// Ends the text; returns whether it was valid and where it first failed.
  bool Finish(std::uint64_t end_offset);
  std::uint64_t FirstBad() const { return first_bad_; }

 private:
  bool ok_ = true;
  int need_ = 0;              // continuation bytes still expected
  unsigned char low_ = 0x80;  // range of the next continuation byte
  unsigned char high_ = 0xBF;
  std::uint64_t start_ = 0;  // offset of the sequence being read
  std::uint64_t first_bad_ = 0;
};

/// Reads a download once with the program's line rules (CR LF, a lone CR and
/// a lone LF end a line; NUL is dropped; the first Ctrl-Z ends the text; a
/// UTF-8 byte-order mark at the very start is not part of the first line)
/// and hands every line to a consumer. Holds one buffer and the head of the
/// line that spans it, whatever the file's size.
class LineScanner {
 public:
  /// Bytes of a line that span a refill or hold a NUL that are kept.
  static constexpr std::size_t kHeadKept = 256;

  /// `base_offset` is where the source starts in the file: the offsets in
  /// the facts count from the file's start, and only a source that starts
  /// the file may open with a byte-order mark.
  explicit LineScanner(ByteSource& source, std::uint64_t base_offset = 0,
                       std::size_t buffer_size = std::size_t{256} << 10)
      : source_(source),
        buffer_size_(std::max<std::size_t>(buffer_size / 64 * 64, 64)),
        buffer_(buffer_size_ + 64),
        marks_(new std::uint64_t[buffer_size_ / 64 + 1]()),
        map_(BestLineByteMapper()),
        text_offset_(base_offset),
        first_fill_(base_offset == 0) {}

  /// Reads to the end, calling `consume(const ScannedLine&)` for every line.
  template <typename Consume>
  void Run(Consume&& consume);

  const ByteFacts& Facts() const { return facts_; }

 private:
  std::size_t Fill();
  void EndLine(char end, bool lf_follows);
  void Keep(const char* p, std::size_t n);
  template <typename Consume>
  void EmitKept(Consume& consume);
  void Longest(std::uint64_t length) {
    if (length > facts_.longest_line) {
      facts_.longest_line = length;
      facts_.longest_line_number = facts_.lines;
    }
  }

  ByteSource& source_;
  std::size_t buffer_size_;
  AlignedBytes buffer_;
  std::unique_ptr<std::uint64_t[]> marks_;
  LineByteMapper map_;
  ByteFacts facts_;
  Utf8Check utf8_;
  std::uint64_t text_offset_;  // offset of the buffer's first byte in the file
  bool first_fill_;            // the next fill is the file's first
  bool ended_ = false;         // Ctrl-Z met: nothing more is text
  bool pending_cr_ = false;    // the last buffer ended in a CR that ended a line
  // The line being kept across a refill or a NUL.
  bool keeping_ = false;
  char head_[kHeadKept];
  std::size_t head_size_ = 0;
  std::uint64_t kept_length_ = 0;
  bool kept_all_blank_ = true;
};

template <typename Consume>
void LineScanner::EmitKept(Consume& consume) {
  ++facts_.lines;
  Longest(kept_length_);
  ScannedLine line;
  line.head = std::string_view(head_, head_size_);
  line.length = kept_length_;
  line.all_blank_beyond_head = kept_all_blank_;
  consume(line);
  keeping_ = false;
  head_size_ = 0;
  kept_length_ = 0;
  kept_all_blank_ = true;
}

template <typename Consume>
void LineScanner::Run(Consume&& consume) {
  for (;;) {
    std::size_t begin = 0;
    const std::size_t n = Fill();
    if (n == 0) break;
    char* const b = buffer_.get();
    if (first_fill_) {
      first_fill_ = false;
      if (n >= 3 && std::memcmp(b, "\xEF\xBB\xBF", 3) == 0) {
        facts_.bom = true;
        begin = 3;
      }
    }
    if (pending_cr_) {
      pending_cr_ = false;
      if (b[0] == '\n') {
        ++facts_.crlf;
        begin = 1;
      } else {
        ++facts_.cr;
      }
    }
    utf8_.Feed(reinterpret_cast<const unsigned char*>(b) + begin, n - begin, text_offset_ + begin);
    // Every line byte of [0, n) is marked, and n itself, so that the search
    // always stops there.
    std::size_t word = begin / 64;
    std::uint64_t bits = marks_[word] & (~std::uint64_t{0} << (begin % 64));
    std::size_t pos = begin;
    for (;;) {
      while (bits == 0) bits = marks_[++word];
      const std::size_t hit = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      bits &= bits - 1;
      if (hit < pos) continue;  // the LF of a CR LF already taken
      if (hit >= n) {
        if (pos < n) Keep(b + pos, n - pos);
        break;
      }
      const char byte = b[hit];
      if (byte == '\0') {
        ++facts_.nul_bytes;
        Keep(b + pos, hit - pos);
        pos = hit + 1;
        continue;
      }
      if (keeping_) {
        Keep(b + pos, hit - pos);
        EmitKept(consume);
      } else {
        ++facts_.lines;
        const std::size_t length = hit - pos;
        Longest(length);
        ScannedLine line;
        line.head = std::string_view(b + pos, length);
        line.length = length;
        consume(line);
      }
      pos = hit + 1;
      if (byte == '\r') {
        if (pos == n) {
          pending_cr_ = true;
        } else if (b[pos] == '\n') {
          ++facts_.crlf;
          ++pos;
        } else {
          ++facts_.cr;
        }
      } else {
        ++facts_.lf;
      }
    }
    text_offset_ += n;
    if (ended_) break;
  }
  if (pending_cr_) {
    pending_cr_ = false;
    ++facts_.cr;
  }
  if (keeping_) {
    ++facts_.unended;
    EmitKept(consume);
  }
  facts_.utf8 = utf8_.Finish(text_offset_);
  facts_.first_bad_utf8 = utf8_.FirstBad();
  // The size counts the bytes after a Ctrl-Z too.
  if (ended_) {
    for (std::size_t got; (got = source_.Read(buffer_.get(), buffer_size_)) > 0;)
      facts_.size += got;
  }
}

}  // namespace citeweld
