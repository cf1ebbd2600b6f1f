// The text reader's lines that are not views into its buffer: the copy of
// a line that spans refills or holds NUL bytes, cut to its head for a
// reader that asks for heads only, and the lines passed over unread.
#include <algorithm>
#include <cstring>

#include "engine/text_reader.h"
#include "files/failure.h"

namespace citeweld {

void TextReader::TooLong() const { throw LimitFailure(PassedLimit::kLine, max_line_length_); }

void TextReader::Keep(std::string_view piece) {
  if (head_only_ > 0 && !whole_line_) {
    piece = KeepHead(piece);
    if (piece.empty()) return;
  }
  if (piece.size() > max_line_length_ - spill_size_) TooLong();
  spill_.resize(spill_size_ + piece.size() + kLineSlack);
  if (!piece.empty()) std::memcpy(spill_.data() + spill_size_, piece.data(), piece.size());
  spill_size_ += piece.size();
}

// Keeps what `piece` adds to the line's head. Returns the rest of it when
// the head, full now, asks for the line to be kept whole; else nothing.
std::string_view TextReader::KeepHead(std::string_view piece) {
  spilled_length_ += piece.size();
  const std::size_t take = std::min(piece.size(), head_only_ - std::min(head_only_, spill_size_));
  if (spill_.size() < head_only_ + kLineSlack) spill_.resize(head_only_ + kLineSlack);
  if (take > 0) std::memcpy(spill_.data() + spill_size_, piece.data(), take);
  spill_size_ += take;
  if (take < piece.size() && whole_if_ && !head_tested_) {
    head_tested_ = true;
    if (whole_if_(Spilled())) {
      whole_line_ = true;
      return piece.substr(take);
    }
  }
  if (blank_past_head_) {
    blank_past_head_ = piece.find_first_not_of(' ', take) == std::string_view::npos;
  }
  return {};
}

void TextReader::LetGoOfSpill() {
  std::vector<char>().swap(spill_);
  spill_size_ = 0;
}

bool TextReader::SkipLine(std::uint64_t give_up_at) {
  if (AtEnd()) throw Failure(error_number::kInputPastEnd);
  for (;;) {
    if (pos_ == end_) {
      // Nothing of the line is kept, so the buffer may be refilled under it.
      if (buffer_offset_ + end_ >= give_up_at) return false;
      if (!Fill()) {
        ended_ = true;
        counts_.unended = true;
        return true;
      }
    }
    const std::size_t hit = TakeMark(mark_);
    if (hit == end_) {
      pos_ = end_;
      continue;
    }
    pos_ = hit + 1;
    if (buffer_[hit] == kNul) continue;
    if (buffer_[hit] == kCr) {
      if (pos_ == end_) {
        pending_cr_ = true;
      } else if (buffer_[pos_] == kLf) {
        ++pos_;
        TakeMark(mark_);
      }
    }
    return true;
  }
}

}  // namespace citeweld
