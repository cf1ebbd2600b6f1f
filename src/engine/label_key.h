#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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

/// A small map from label keys to indexes 0 and up, by open addressing in
/// a table kept at most a quarter full, so that a lookup is one hash and, as a
/// rule, one comparison.
class LabelKeyMap {
 public:
  /// Room for `entries` keys.
  explicit LabelKeyMap(std::size_t entries) {
    std::size_t size = 16;
    while (size < 4 * entries) size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
  }

  /// Maps `key` to `index` (0 or more), replacing an earlier index.
  void Set(const LabelKey& key, int index) {
    std::size_t slot = Hash(key) & mask_;
    while (slots_[slot].index >= 0 && !(slots_[slot].key == key)) slot = (slot + 1) & mask_;
    slots_[slot] = {key, index};
  }

  /// The index of `key`, or -1 when it has none.
  int Find(const LabelKey& key) const {
    for (std::size_t slot = Hash(key) & mask_;; slot = (slot + 1) & mask_) {
      const Slot& entry = slots_[slot];
      if (entry.index < 0 || entry.key == key) return entry.index;
    }
  }

 private:
  static std::size_t Hash(const LabelKey& key) {
    const std::uint64_t mixed =
        key.low * 0x9e3779b97f4a7c15u ^ (key.high + 0x632be59bd9b4e019u) * 0xc2b2ae3d27d4eb4fu;
    return static_cast<std::size_t>(mixed ^ (mixed >> 29));
  }

  struct Slot {
    LabelKey key;
    int index = -1;  // -1: the slot is free
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

}  // namespace citeweld
