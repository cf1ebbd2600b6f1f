#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/byte_order_mark.h"
#include "engine/text_reader.h"
#include "engine/utf16_text.h"
#include "files/byte_stream.h"
#include "tags/tag_lexer.h"

namespace citeweld {

/// What the survey learns of a download byte by byte.
struct ByteFacts {
  std::uint64_t size = 0;  ///< bytes read, also those after a Ctrl-Z
  bool bom = false;        ///< a UTF-8 byte-order mark opens the text
  std::uint64_t byte_order_marks = 0;  ///< further marks, at the start of later lines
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
  /// UTF-16, which is decoded to UTF-8 before anything else is counted:
  /// the lines, offsets and lengths are then those of the decoded text,
  /// `bom` tells of the UTF-16 mark and `utf8` is false (the bytes are not).
  Utf16 utf16 = Utf16::kNone;
  std::uint64_t utf16_replaced = 0;  ///< broken UTF-16 decoded as U+FFFD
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

/// Reads a download once with the program's own reader (engine/text_reader.h:
/// CR LF, a lone CR and a lone LF end a line; NUL is dropped; the first
/// Ctrl-Z ends the text), after a UTF-8 byte-order mark at the very start as
/// pass one does, and hands every line to a consumer; a source that starts
/// the file and shows UTF-16 is decoded to UTF-8 first, as the reading by
/// tag reads it. Long lines that the reader would copy keep only their
/// first kHeadKept bytes, so memory stays the same whatever the file holds.
class LineScanner {
 public:
  /// Bytes kept of a line that spans a refill or holds a NUL.
  static constexpr std::size_t kHeadKept = 256;

  /// The reader's buffer, unless given another.
  static constexpr std::size_t kBuffer = std::size_t{256} << 10;

  /// `base_offset` is where the source starts in the file: the offsets in
  /// the facts count from the file's start, and only a source that starts
  /// the file may open with a byte-order mark or be UTF-16 (unless
  /// `may_be_utf16` is false: a first part of a download known not to be).
  explicit LineScanner(ByteSource& source, std::uint64_t base_offset = 0,
                       std::size_t buffer_size = kBuffer, bool may_be_utf16 = true)
      : raw_(source, base_offset, false),
        base_offset_(base_offset),
        buffer_size_(buffer_size),
        may_be_utf16_(may_be_utf16 && base_offset == 0) {}

  /// Reads to the end, calling `consume(const ScannedLine&)` for every line.
  template <typename Consume>
  void Run(Consume&& consume) {
    std::optional<TextSource> decoded;  // only the file's start may show UTF-16
    if (may_be_utf16_) decoded.emplace(raw_);
    CountedSource checked(decoded ? static_cast<ByteSource&>(*decoded) : raw_, base_offset_, true);
    std::optional<WithoutByteOrderMark> unmarked;
    if (base_offset_ == 0) unmarked.emplace(checked);
    TextReader reader(unmarked ? static_cast<ByteSource&>(*unmarked) : checked, buffer_size_);
    reader.KeepOnlyHeads(kHeadKept);
    reader.CountLineEnds();
    while (!reader.AtEnd()) {
      std::string_view text = reader.ReadTextLine();
      ScannedLine line;
      line.length = reader.LineLength(text);
      if (SkipByteOrderMark(text)) {
        // A mark at the start of a later line (downloads joined with `cat`).
        line.length -= 3;
        ++facts_.byte_order_marks;
      }
      line.head = text;
      line.all_blank_beyond_head = reader.BlankPastHead();
      ++facts_.lines;
      // The first line is the longest until a longer one comes, also when
      // every line is empty (NUL bytes only, say).
      if (line.length > facts_.longest_line || facts_.lines == 1) {
        facts_.longest_line = line.length;
        facts_.longest_line_number = facts_.lines;
      }
      consume(line);
    }
    if (decoded) {
      facts_.utf16 = decoded->Order();
      facts_.utf16_replaced = decoded->Replaced();
    }
    Finish(reader, checked, unmarked && unmarked->SkippedMark());
  }

  const ByteFacts& Facts() const { return facts_; }

 private:
  /// A source as read: its size and, when asked, whether its bytes are
  /// valid UTF-8.
  class CountedSource : public ByteSource {
   public:
    CountedSource(ByteSource& source, std::uint64_t base_offset, bool check_utf8)
        : source_(source), offset_(base_offset), check_utf8_(check_utf8) {}
    std::size_t Read(char* buffer, std::size_t size) override;
    std::uint64_t Size() const { return size_; }
    Utf8Check& Utf8() { return utf8_; }
    std::uint64_t Offset() const { return offset_; }

   private:
    ByteSource& source_;
    std::uint64_t offset_;
    bool check_utf8_;
    std::uint64_t size_ = 0;
    Utf8Check utf8_;
  };

  // The facts of the reader, of the text it read and of the bytes after it.
  void Finish(const TextReader& reader, CountedSource& text, bool skipped_mark);

  CountedSource raw_;  // the download's bytes
  std::uint64_t base_offset_;
  std::size_t buffer_size_;
  bool may_be_utf16_;
  ByteFacts facts_;
};

}  // namespace citeweld
