#include "convert/text_reader.h"

#include <algorithm>

#include "convert/line_byte_scan.h"
#include "errors/failure.h"

namespace citeweld {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';
constexpr char kCtrlZ = '\x1a';

// Room the copy of a line keeps between lines beyond the buffer size.
constexpr std::size_t kKeptSpill = std::size_t{1} << 20;

}  // namespace

TextReader::TextReader(ByteSource& source, std::size_t buffer_size,
                       std::size_t max_line_length)
    : source_(source),
      buffer_size_(std::max<std::size_t>(buffer_size, 1)),
      max_line_length_(max_line_length),
      buffer_(new char[buffer_size_]),
      find_line_byte_(BestLineByteFinder()) {}

bool TextReader::Fill() {
  if (source_empty_ || ended_) return false;
  const std::size_t n = source_.Read(buffer_.get(), buffer_size_);
  if (n == 0) {
    source_empty_ = true;
    return false;
  }
  pos_ = 0;
  end_ = n;
  return true;
}

void TextReader::Keep(std::string_view piece) {
  if (piece.size() > max_line_length_ - spill_.size()) {
    throw Failure(error_number::kOutOfMemory);
  }
  spill_.append(piece);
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
        continue;
      }
    }
    if (buffer_[pos_] == kCtrlZ) {
      ended_ = true;
      return true;
    }
    return false;
  }
}

std::string_view TextReader::ReadTextLine() {
  if (AtEnd()) throw Failure(error_number::kInputPastEnd);
  // After a very long line, give its memory back rather than keep it.
  if (spill_.capacity() > buffer_size_ + kKeptSpill) std::string().swap(spill_);
  spill_.clear();
  bool spilled = false;
  for (;;) {
    if (pos_ == end_ && !Fill()) {
      // The last line ends at the end of the text without a line end.
      ended_ = true;
      return spill_;
    }
    const char* start = buffer_.get() + pos_;
    const char* stop = buffer_.get() + end_;
    const char* hit = find_line_byte_(start, stop);
    const std::string_view piece(start, static_cast<std::size_t>(hit - start));
    if (hit == stop) {
      Keep(piece);
      spilled = true;
      pos_ = end_;
      continue;
    }
    pos_ = static_cast<std::size_t>(hit - buffer_.get()) + 1;
    if (*hit == kNul) {
      Keep(piece);
      spilled = true;
      continue;
    }
    if (*hit == kCtrlZ) {
      ended_ = true;
    } else if (*hit == kCr) {
      if (pos_ == end_) {
        pending_cr_ = true;
      } else if (buffer_[pos_] == kLf) {
        ++pos_;
      }
    }
    // A view must leave unread bytes behind it, so that the look-ahead test
    // never refills the buffer under it; otherwise the line is copied.
    if (spilled || (pos_ == end_ && !ended_ && !source_empty_)) {
      Keep(piece);
      return spill_;
    }
    if (piece.size() > max_line_length_) throw Failure(error_number::kOutOfMemory);
    return piece;
  }
}

}  // namespace citeweld
