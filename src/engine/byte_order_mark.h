#pragma once

#include <cstddef>

#include "engine/text_reader.h"
#include "files/byte_stream.h"

namespace citeweld {

/// A source that hands out the bytes of another one without a UTF-8
/// byte-order mark (EF BB BF) at its very start. Many exports begin with one;
/// it is not text, and left in place it would hide the first label.
class WithoutByteOrderMark : public ByteSource {
 public:
  explicit WithoutByteOrderMark(ByteSource& source) : source_(source) {}
  std::size_t Read(char* buffer, std::size_t size) override;

  /// True once the start of the source has been read and held a mark.
  bool SkippedMark() const { return skipped_; }

 private:
  ByteSource& source_;
  bool started_ = false;
  bool skipped_ = false;
  char head_[3] = {};     // the first bytes, when they were not a mark
  std::size_t head_size_ = 0;
  std::size_t head_pos_ = 0;
};

/// The download as pass one reads it: its lines, after any byte-order mark.
class DownloadText {
 public:
  explicit DownloadText(ByteSource& download, std::size_t buffer_size = kTextBuffer,
                        std::size_t max_line_length = kMaxLineLength)
      : source_(download), reader_(source_, buffer_size, max_line_length) {}
  TextReader& reader() { return reader_; }

 private:
  WithoutByteOrderMark source_;
  TextReader reader_;
};

}  // namespace citeweld
