#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace citeweld {

/// Up to 16 leading bytes of a text as two words, zero-filled, so that
/// label-sized texts compare and hash as integers.
struct LabelKey {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  bool operator==(const LabelKey&) const = default;
};

/// A word with only its first `bytes` bytes (0 to 8) in memory order kept.
constexpr std::uint64_t FirstBytesMask(std::size_t bytes) {
  if (bytes >= 8) return ~std::uint64_t{0};
  if (bytes == 0) return 0;
  if constexpr (std::endian::native == std::endian::little) {
    return (std::uint64_t{1} << (8 * bytes)) - 1;
  } else {
    return ~std::uint64_t{0} << (64 - 8 * bytes);
  }
}

/// The key of the first `length` bytes (at most 16) of the `available`
/// bytes at `bytes`. Whole words are loaded and masked when there are
/// enough bytes, which is the usual case for a line.
inline LabelKey MakeLabelKey(const char* bytes, std::size_t length, std::size_t available) {
  LabelKey key;
  if (length <= 8 && available >= 8) {
    std::memcpy(&key.low, bytes, 8);
    key.low &= FirstBytesMask(length);
  } else if (available >= 16) {
    std::memcpy(&key.low, bytes, 8);
    std::memcpy(&key.high, bytes + 8, 8);
    key.high &= FirstBytesMask(length - 8);
  } else if (length > 8) {
    std::memcpy(&key.low, bytes, 8);
    std::memcpy(&key.high, bytes + 8, length - 8);
  } else if (length > 0) {
    std::memcpy(&key.low, bytes, length);
  }
  return key;
}

}  // namespace citeweld
