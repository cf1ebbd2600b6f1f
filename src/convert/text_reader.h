#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "convert/line_byte_scan.h"
#include "errors/byte_stream.h"

namespace citeweld {

/// Longest line the reader hands out: 256 MiB; a longer one fails with error 7.
inline constexpr std::size_t kMaxLineLength = std::size_t{256} << 20;

/// Reads a text file line by line through one large buffer. CR LF, a lone CR
/// and a lone LF each end a line; the first Ctrl-Z ends the text; NUL bytes
/// are dropped. Lines are views into the buffer, copied only when a line
/// spans a refill or holds NUL bytes.
class TextReader {
 public:
  explicit TextReader(ByteSource& source, std::size_t buffer_size = std::size_t{1} << 20,
                      std::size_t max_line_length = kMaxLineLength);

  /// The look-ahead end-of-text test: true when the next read would find the
  /// physical end or a Ctrl-Z. Keeps the last line returned valid.
  bool AtEnd() {
    if (!ended_ && pos_ < end_ && !pending_cr_ && buffer_[pos_] != '\x1a') return false;
    return AtEndAfterRefill();
  }

  /// The next line without its line end; valid until the next ReadTextLine.
  /// At the end of the text it throws Failure(62); a line longer than the
  /// limit throws Failure(7).
  std::string_view ReadTextLine();

 private:
  bool AtEndAfterRefill();
  bool Fill();
  void Keep(std::string_view piece);

  ByteSource& source_;
  std::size_t buffer_size_;
  std::size_t max_line_length_;
  std::unique_ptr<char[]> buffer_;
  LineByteFinder find_line_byte_;
  std::size_t pos_ = 0;         // next unread byte in buffer_
  std::size_t end_ = 0;         // bytes filled in buffer_
  bool source_empty_ = false;   // the source returned 0
  bool ended_ = false;          // end of text reached; nothing more is read
  bool pending_cr_ = false;     // a CR ended the last line; an LF next belongs to it
  std::string spill_;           // the line, when it cannot be a view into buffer_
};

}  // namespace citeweld
