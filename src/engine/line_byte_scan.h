#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace citeweld {

/// The bytes that end lines or the text, or are dropped.
inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';
inline constexpr char kNul = '\0';
inline constexpr char kCtrlZ = '\x1a';

/// Marks the line bytes (CR, LF, NUL and Ctrl-Z) of [begin, begin + size):
/// bit i % 64 of word i / 64 of `bits` is set exactly when byte i is one.
/// Writes all (size + 63) / 64 words; bits past `size` in the last are 0.
/// Returns true when one of the bytes is a Ctrl-Z.
using LineByteMapper = bool (*)(const char* begin, std::size_t size, std::uint64_t* bits);

/// Finds the first CR, LF, NUL or Ctrl-Z in [begin, end), or returns end.
using LineByteFinder = const char* (*)(const char* begin, const char* end);

/// A way of scanning, by name, for the tests: a mapper,
/// and a finder that searches with that mapper 64 bytes at a time.
struct NamedLineByteFinder {
  const char* name;
  LineByteFinder find;
  LineByteMapper map;
};

/// The fastest mapper this processor supports (AVX2, SSE2 or plain bytes).
LineByteMapper BestLineByteMapper();

/// Every way of scanning this processor supports, the plain byte loop first.
std::span<const NamedLineByteFinder> SupportedLineByteFinders();

}  // namespace citeweld
