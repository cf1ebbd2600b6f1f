#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/aligned_bytes.h"
#include "engine/line_byte_scan.h"
#include "files/byte_stream.h"

namespace citeweld {

/// Longest line the reader hands out: 256 MiB; a longer one fails with error 7.
inline constexpr std::size_t kMaxLineLength = std::size_t{256} << 20;

/// Readable bytes that follow every line the reader hands out (of no
/// particular value), so that a copy of a short line may move a whole block.
inline constexpr std::size_t kLineSlack = 128;

/// Reads a text file line by line through one large buffer. CR LF, a lone CR
/// and a lone LF each end a line; the first Ctrl-Z ends the text; NUL bytes
/// are dropped. Lines are views into the buffer, copied only when a line
/// spans a refill or holds NUL bytes. Either way kLineSlack readable bytes
/// follow every line.
///
/// Every refill marks the CR, LF and NUL bytes of the buffer in a bitmap, so
/// that the end of a line is found by counting trailing zero bits, and cuts
/// the buffer at a Ctrl-Z, so that the bytes in it are exactly the text
/// still to read.
class TextReader {
 public:
  explicit TextReader(ByteSource& source, std::size_t buffer_size = std::size_t{1} << 20,
                      std::size_t max_line_length = kMaxLineLength);

  /// The look-ahead end-of-text test: true when the next read would find the
  /// physical end or a Ctrl-Z. Keeps the last line returned valid.
  bool AtEnd() {
    // Unread bytes are text (the buffer ends before any Ctrl-Z), and a
    // pending CR or the end of the text only ever stand at the buffer's end.
    if (pos_ < end_) return false;
    return AtEndAfterRefill();
  }

  /// The next line without its line end; valid until the next ReadTextLine.
  /// At the end of the text it throws Failure(62); a line longer than the
  /// limit throws Failure(7).
  std::string_view ReadTextLine() {
    // The usual line: ended by CR, CR LF or LF inside the buffer, with
    // unread bytes behind its line end. Anything else takes the full path.
    if (pos_ < end_) {
      std::size_t word = word_;
      std::uint64_t marks = marks_;
      const std::size_t hit = TakeMark(word, marks);
      std::size_t next = hit + 1;
      if (next < end_ && hit - pos_ <= max_line_length_) {
        const char byte = buffer_[hit];
        if (byte == '\r' && buffer_[next] == '\n') {
          ++next;
          TakeMark(word, marks);  // the LF
        }
        if (byte != '\0' && next < end_) {
          const std::string_view line(buffer_.get() + pos_, hit - pos_);
          pos_ = next;
          word_ = word;
          marks_ = marks;
          return line;
        }
      }
    }
    return ReadLineSlowly();
  }

 private:
  bool AtEndAfterRefill();
  std::string_view ReadLineSlowly();
  bool Fill();
  void Keep(std::string_view piece);

  /// Removes the first mark from the cursor (`word`, `marks`) and returns
  /// its position. There always is one: end_ is marked.
  std::size_t TakeMark(std::size_t& word, std::uint64_t& marks) const {
    while (marks == 0) marks = line_marks_[++word];
    const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(marks));
    marks &= marks - 1;
    return at;
  }

  std::string_view Spilled() const { return {spill_.data(), spill_size_}; }

  /// Sets the cursor to the marks at or after pos_.
  void SeekMarks() {
    word_ = pos_ / 64;
    marks_ = line_marks_[word_] & (~std::uint64_t{0} << (pos_ % 64));
  }

  ByteSource& source_;
  std::size_t buffer_size_;
  std::size_t max_line_length_;
  AlignedBytes buffer_;         // buffer_size_ bytes, then kLineSlack more
  // One bit per byte of buffer_, set for its line bytes (so for CR, LF and
  // NUL: a Ctrl-Z only stands past end_), and a mark at end_.
  std::unique_ptr<std::uint64_t[]> line_marks_;
  LineByteMapper map_line_bytes_;
  std::size_t pos_ = 0;         // next unread byte in buffer_
  // The marks at or after pos_ not yet taken: those of word word_ in
  // marks_, then all of the words after it. Kept so that finding the next
  // line end depends only on the last one and not on a reload of its word.
  std::size_t word_ = 0;
  std::uint64_t marks_ = 0;
  std::size_t end_ = 0;         // bytes of text in buffer_
  bool source_done_ = false;    // the source returned 0 or the text met a Ctrl-Z
  bool ended_ = false;          // end of text reached; nothing more is read
  bool pending_cr_ = false;     // a CR ended the last line; an LF next belongs to it
  // The line, when it cannot be a view into buffer_: its spill_size_ bytes,
  // then at least kLineSlack more.
  std::vector<char> spill_;
  std::size_t spill_size_ = 0;
};

}  // namespace citeweld
