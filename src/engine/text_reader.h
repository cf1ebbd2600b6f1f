#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/aligned_bytes.h"
#include "engine/line_byte_scan.h"
#include "files/byte_stream.h"

namespace citeweld {

/// Longest line the reader hands out: 256 MiB; a longer one fails with error 7.
inline constexpr std::size_t kMaxLineLength = std::size_t{256} << 20;

/// The reader's buffer, unless it is given another size.
inline constexpr std::size_t kTextBuffer = std::size_t{1} << 20;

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
///
/// On request it also counts what a survey of the text reports: the line
/// ends of each kind and the NUL bytes dropped, per refill, so that a reader
/// that does not ask pays nothing per line.
class TextReader {
 public:
  explicit TextReader(ByteSource& source, std::size_t buffer_size = kTextBuffer,
                      std::size_t max_line_length = kMaxLineLength);
  /// Stops the reading ahead, once its read has returned.
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  /// Reads and marks the next refill on a thread of its own while the lines
  /// of the one before are handed out (before the first read; with a second
  /// buffer of the same size). The lines are the same. For a source whose
  /// reads end by themselves (a file, a pipe that is closed or abandoned
  /// before the reader goes): the reader waits for a read under way when it
  /// goes. Without a thread to spare, it reads as usual.
  void ReadAhead() { read_ahead_ = true; }

  /// The look-ahead end-of-text test: true when the next read would find the
  /// physical end or a Ctrl-Z. Keeps the last line returned valid.
  bool AtEnd() {
    // Unread bytes are text (the buffer ends before any Ctrl-Z), and a
    // pending CR or the end of the text only ever stand at the buffer's end.
    if (pos_ < end_) return false;
    return AtEndAfterRefill();
  }

  /// What the reader has met.
  struct Counts {
    // Counted only after CountLineEnds(), for the text the buffer has held,
    // which is all of it once AtEnd() is true.
    std::uint64_t cr_ends = 0;    ///< lines ended by a lone CR
    std::uint64_t crlf_ends = 0;  ///< lines ended by CR LF
    std::uint64_t lf_ends = 0;    ///< lines ended by a lone LF
    std::uint64_t nul_bytes = 0;  ///< NUL bytes dropped
    // Always.
    bool unended = false;             ///< the last line ended at the end of the text
    bool ctrl_z = false;              ///< a Ctrl-Z ended the text
    std::uint64_t ctrl_z_offset = 0;  ///< its offset in the source
  };
  const Counts& Counted() const { return counts_; }
  /// Counts the line ends and NUL bytes from now on (before the first read).
  void CountLineEnds() { count_line_ends_ = true; }

  /// For a reader that needs only the start of long lines, in constant
  /// memory whatever their length: a line that the reader would have to
  /// copy keeps at most its first `head` bytes (0: lines are whole, as
  /// usual). LineLength() and BlankPastHead() then tell what was cut.
  /// With `whole`, a line whose first `head` bytes it holds true for is
  /// kept whole all the same (asked once per line longer than its head).
  /// May change between lines.
  void KeepOnlyHeads(std::size_t head, std::function<bool(std::string_view head)> whole = {}) {
    head_only_ = head;
    whole_if_ = std::move(whole);
  }
  /// The whole length of `line`, the line last returned.
  std::uint64_t LineLength(std::string_view line) const {
    return head_only_ > 0 && !whole_line_ && line.data() == spill_.data() ? spilled_length_
                                                                           : line.size();
  }
  /// For a line cut to its head: whether every byte past the head is a blank.
  bool BlankPastHead() const { return blank_past_head_; }

  /// The offset in the source of the first byte not yet read as text: just
  /// after the last line's end, once AtEnd() has been asked.
  std::uint64_t Position() const { return buffer_offset_ + pos_; }

  /// Passes over the next line, keeping none of it, unless it runs on to
  /// offset `give_up_at` of the source: then it returns false, and the
  /// reader stands inside that line and may read nothing more. So a reader
  /// that wants the lines after a point passes over a very long line
  /// before it no further than it must. At the end of the text it throws
  /// Failure(62).
  bool SkipLine(std::uint64_t give_up_at);

  /// Gives back the memory of a copied line that is long, once the caller
  /// is done with the line last returned; other lines are no concern, so a
  /// reader of records may ask after every record.
  void LetGoOfLongLine() {
    if (spill_.capacity() > buffer_size_ + kKeptSpill) LetGoOfSpill();
  }

  /// The next line without its line end; valid until the next ReadTextLine.
  /// At the end of the text it throws Failure(62); a line longer than the
  /// limit throws LimitFailure(PassedLimit::kLine, limit), without its line
  /// number, which the caller adds when it counts lines.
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
  // What a refill read: bytes, bytes of text (up to a Ctrl-Z), and whether
  // a Ctrl-Z ended the text.
  struct Refill {
    std::size_t read = 0;
    std::size_t text = 0;
    bool ctrl_z = false;
  };
  class Ahead;  // the refill read and marked on another thread

  bool AtEndAfterRefill();
  std::string_view ReadLineSlowly();
  bool Fill();
  static Refill ReadMarked(ByteSource& source, char* buffer, std::size_t size,
                           LineByteMapper map, std::uint64_t* marks, std::uint32_t* mark_at);
  void StartAhead();
  void Keep(std::string_view piece);
  std::string_view KeepHead(std::string_view piece);
  void LetGoOfSpill();
  [[noreturn]] void TooLong() const;

  // Room the copy of a line keeps between lines beyond the buffer size.
  static constexpr std::size_t kKeptSpill = std::size_t{1} << 20;
  void CountBytes(std::size_t size);

  /// The position of mark `mark`, and `mark` moved on to the next. There
  /// always is one at or after pos_: end_ is the last.
  std::size_t TakeMark(std::size_t& mark) const { return mark_at_[mark++]; }

  std::string_view Spilled() const { return {spill_.data(), spill_size_}; }

  /// Moves the cursor on to the first mark at or after pos_.
  void SeekMarks() {
    while (mark_at_[mark_] < pos_) ++mark_;
  }

  static void ListMarks(const std::uint64_t* marks, std::size_t size, std::uint32_t* mark_at);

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
  Counts counts_;
  bool count_line_ends_ = false;
  bool cr_last_ = false;             // counting: the text so far ends in a CR
  std::uint64_t buffer_offset_ = 0;  // offset in the source of buffer_[0]
  std::size_t filled_ = 0;           // bytes the last refill read, before a Ctrl-Z cut
  // Heads only (KeepOnlyHeads): the head kept, the whole line's length and
  // whether the rest was blanks.
  std::size_t head_only_ = 0;
  std::uint64_t spilled_length_ = 0;
  bool blank_past_head_ = true;
  // Heads only, with a test for lines kept whole: the line's head has been
  // put to the test; the test kept the line whole.
  std::function<bool(std::string_view)> whole_if_;
  bool head_tested_ = false;
  bool whole_line_ = false;
  bool read_ahead_ = false;
  std::unique_ptr<Ahead> ahead_;  // once reading ahead has started
};

}  // namespace citeweld
