#include "engine/text_reader.h"

#include <algorithm>
#include <cstring>

#include "files/failure.h"

namespace citeweld {

namespace {


// Room the copy of a line keeps between lines beyond the buffer size.
constexpr std::size_t kKeptSpill = std::size_t{1} << 20;

}  // namespace

TextReader::TextReader(ByteSource& source, std::size_t buffer_size,
                       std::size_t max_line_length)
    : source_(source),
      buffer_size_(std::max<std::size_t>(buffer_size, 1)),
      max_line_length_(max_line_length),
      buffer_(buffer_size_ + kLineSlack),
      line_marks_(new std::uint64_t[buffer_size_ / 64 + 1]()),
      map_line_bytes_(BestLineByteMapper()) {}

bool TextReader::Fill() {
  if (source_done_ || ended_) return false;
  std::size_t n = source_.Read(buffer_.get(), buffer_size_);
  if (n == 0) {
    source_done_ = true;
    return false;
  }
  if (map_line_bytes_(buffer_.get(), n, line_marks_.get())) {
    // The text ends at the first Ctrl-Z, and nothing after it is read.
    n = static_cast<std::size_t>(static_cast<const char*>(std::memchr(buffer_.get(), kCtrlZ, n)) -
                                 buffer_.get());
    source_done_ = true;
  }
  pos_ = 0;
  end_ = n;
  if (n == 0) return false;
  // The mark at the end stops every search there.
  if (n % 64 == 0) line_marks_[n / 64] = 0;
  line_marks_[n / 64] |= std::uint64_t{1} << (n % 64);
  SeekMarks();
  return true;
}

void TextReader::Keep(std::string_view piece) {
  if (piece.size() > max_line_length_ - spill_size_) {
    throw Failure(error_number::kOutOfMemory);
  }
  spill_.resize(spill_size_ + piece.size() + kLineSlack);
  if (!piece.empty()) std::memcpy(spill_.data() + spill_size_, piece.data(), piece.size());
  spill_size_ += piece.size();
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
  if (spill_.size() < kLineSlack) spill_.resize(kLineSlack);
  bool spilled = false;
  for (;;) {
    if (pos_ == end_ && !Fill()) {
      // The last line ends at the end of the text without a line end.
      ended_ = true;
      return Spilled();
    }
    const std::size_t hit = TakeMark(word_, marks_);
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
        TakeMark(word_, marks_);
      }
    }
    // A view must leave unread bytes behind it, so that the look-ahead test
    // never refills the buffer under it; otherwise the line is copied.
    if (spilled || (pos_ == end_ && !source_done_)) {
      Keep(piece);
      return Spilled();
    }
    if (piece.size() > max_line_length_) throw Failure(error_number::kOutOfMemory);
    return piece;
  }
}

}  // namespace citeweld
