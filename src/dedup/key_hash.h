#pragma once

#include <cstdint>
#include <string_view>

namespace citeweld {

/// A 64-bit value spread over all bits (the finaliser of splitmix64).
constexpr std::uint64_t MixBits(std::uint64_t value) {
  value ^= value >> 30;
  value *= 0xBF58476D1CE4E5B9u;
  value ^= value >> 27;
  value *= 0x94D049BB133111EBu;
  return value ^ (value >> 31);
}

/// Adds `bytes` to a running hash (FNV-1a); MixBits the result before use.
constexpr std::uint64_t HashMore(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3u;
  }
  return hash;
}

/// The hash that starts HashMore.
constexpr std::uint64_t kHashStart = 0xCBF29CE484222325u;

/// A key of `bytes` that is never 0, which stands for "none".
constexpr std::uint64_t KeyOf(std::string_view bytes, std::uint64_t salt = 0) {
  const std::uint64_t key = MixBits(HashMore(kHashStart ^ salt, bytes));
  return key == 0 ? 1 : key;
}

}  // namespace citeweld
