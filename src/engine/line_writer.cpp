#include "engine/line_writer.h"

#include <algorithm>

namespace citeweld {

LineWriter::LineWriter(ByteSink& sink, std::size_t buffer_size)
    : sink_(sink),
      buffer_size_(std::max<std::size_t>(buffer_size, 1)),
      buffer_(buffer_size_ + kWriteSlack) {}

// `bytes` do not fit behind what is buffered: flush, then buffer them or,
// when they are as large as the buffer, hand them to the sink directly.
void LineWriter::WriteAround(std::string_view bytes) {
  Flush();
  if (bytes.size() >= buffer_size_) {
    sink_.Write(bytes.data(), bytes.size());
    return;
  }
  Copy(bytes);
}

void LineWriter::Flush() {
  const std::size_t n = used_;
  used_ = 0;
  if (n > 0) sink_.Write(buffer_.get(), n);
}

}  // namespace citeweld
