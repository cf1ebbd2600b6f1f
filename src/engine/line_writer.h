#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "engine/aligned_bytes.h"
#include "files/byte_stream.h"

namespace citeweld {

/// Bytes that WriteLineWithSlack may read past the end of its line.
inline constexpr std::size_t kWriteSlack = 128;

/// Writes text through one large buffer. The destructor does not write:
/// whatever should reach the sink must be flushed first.
class LineWriter {
 public:
  explicit LineWriter(ByteSink& sink, std::size_t buffer_size = std::size_t{1} << 20);

  /// Writes `line` followed by CR LF.
  void WriteLine(std::string_view line) {
    if (Fits(line.size(), 2)) {
      char* out = buffer_.get() + used_;
      if (!line.empty()) std::memcpy(out, line.data(), line.size());
      out[line.size()] = '\r';
      out[line.size() + 1] = '\n';
      used_ += line.size() + 2;
      return;
    }
    Write(line);
    Write("\r\n");
  }

  /// The same as WriteLine for a line that is followed in memory by at
  /// least kWriteSlack readable bytes: a line up to that long is moved as
  /// one block of that size (the bytes past it are overwritten later or
  /// never written out), which is quicker than a copy of its own length.
  void WriteLineWithSlack(std::string_view line) {
    if (line.size() <= kWriteSlack && Fits(line.size(), 2)) {
      char* out = buffer_.get() + used_;
      std::memcpy(out, line.data(), kWriteSlack);
      out[line.size()] = '\r';
      out[line.size() + 1] = '\n';
      used_ += line.size() + 2;
      return;
    }
    WriteLine(line);
  }

  /// Writes `bytes` as they are.
  void Write(std::string_view bytes) {
    if (Fits(bytes.size(), 0)) {
      Copy(bytes);
      return;
    }
    WriteAround(bytes);
  }

  /// The next `size` bytes of the buffer, for the caller to fill at once,
  /// or null when they do not fit behind what is buffered (then write them
  /// piece by piece, which flushes at the same place as ever).
  char* Claim(std::size_t size) {
    if (!Fits(size, 0)) return nullptr;
    char* room = buffer_.get() + used_;
    used_ += size;
    return room;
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
  AlignedBytes buffer_;  // buffer_size_ bytes, then kWriteSlack more
  std::size_t used_ = 0;
};

}  // namespace citeweld
