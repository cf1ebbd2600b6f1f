#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "errors/byte_stream.h"

namespace citeweld {

/// Writes text through one large buffer. The destructor does not write:
/// whatever should reach the sink must be flushed first.
class LineWriter {
 public:
  explicit LineWriter(ByteSink& sink, std::size_t buffer_size = std::size_t{1} << 20);

  /// Writes `line` followed by CR LF.
  void WriteLine(std::string_view line) {
    if (Fits(line.size(), 2)) {
      Copy(line);
      buffer_[used_++] = '\r';
      buffer_[used_++] = '\n';
      return;
    }
    Write(line);
    Write("\r\n");
  }

  /// Writes `bytes` as they are.
  void Write(std::string_view bytes) {
    if (Fits(bytes.size(), 0)) {
      Copy(bytes);
      return;
    }
    WriteAround(bytes);
  }

  /// Hands the buffered bytes to the sink. A failure (a full disk) throws
  /// from here or from Write; the bytes that failed are dropped.
  void Flush();

 private:
  bool Fits(std::size_t size, std::size_t extra) const {
    return extra <= buffer_size_ - used_ && size <= buffer_size_ - used_ - extra;
  }
  void Copy(std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  void WriteAround(std::string_view bytes);

  ByteSink& sink_;
  std::size_t buffer_size_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace citeweld
