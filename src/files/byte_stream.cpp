/*
 * Streams over memory: a source that consumes a view from the front and a sink with an optional
 * limit.
 */
#include "files/byte_stream.h"

#include <algorithm>
#include <cstring>

#include "files/failure.h"

namespace citeweld {

std::size_t MemorySource::Read(char* buffer, std::size_t size) {
  const std::size_t n = std::min({size, chunk_, data_.size()});
  if (n > 0) std::memcpy(buffer, data_.data(), n);
  data_.remove_prefix(n);
  return n;
}

void MemorySink::Write(const char* data, std::size_t size) {
  // Subtracting avoids overflow. With capacity 10 and 8 held, writing 5 keeps 2 bytes, then
  // throws.
  if (size > capacity_ - data_.size()) {
    data_.append(data, capacity_ - data_.size());
    throw Failure(error_number::kDiskFull);
  }
  data_.append(data, size);
}

}  // namespace citeweld
