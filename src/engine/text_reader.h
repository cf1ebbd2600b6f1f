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
/// Every refill marks the CR, LF and NUL bytes of the buffer in a bitmap,
/// cuts the buffer at a Ctrl-Z, so that the bytes in it are exactly the
/// text still to read, and lists the positions of the marks in order, so
/// that the end of a line is the next entry of that list.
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
      std::size_t mark = mark_;
      const std::size_t hit = TakeMark(mark);
      std::size_t next = hit + 1;
      if (next < end_ && hit - pos_ <= max_line_length_) {
        const char byte = buffer_[hit];
        if (byte == '\r' && buffer_[next] == '\n') {
          ++next;
          TakeMark(mark);  // the LF
        }
        if (byte != '\0' && next < end_) {
          const std::string_view line(buffer_.get() + pos_, hit - pos_);
          pos_ = next;
          mark_ = mark;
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

  /// The position of mark `mark`, and `mark` moved on to the next. There
  /// always is one at or after pos_: end_ is the last.
  std::size_t TakeMark(std::size_t& mark) const { return mark_at_[mark++]; }

  std::string_view Spilled() const { return {spill_.data(), spill_size_}; }

  /// Moves the cursor on to the first mark at or after pos_.
  void SeekMarks() {
    while (mark_at_[mark_] < pos_) ++mark_;
  }

  void ListMarks(std::size_t size);

  ByteSource& source_;
  std::size_t buffer_size_;
  std::size_t max_line_length_;
  AlignedBytes buffer_;         // buffer_size_ bytes, then kLineSlack more
  // One bit per byte of buffer_, set for its line bytes.
  std::unique_ptr<std::uint64_t[]> line_marks_;
  // The positions of the line bytes before end_ (CR, LF and NUL: a Ctrl-Z
  // only stands past end_) in order, then end_ itself.
  std::unique_ptr<std::uint32_t[]> mark_at_;
  LineByteMapper map_line_bytes_;
  std::size_t pos_ = 0;         // next unread byte in buffer_
  // The first entry of mark_at_ not yet taken; mark_at_[mark_] >= pos_.
  std::size_t mark_ = 0;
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
