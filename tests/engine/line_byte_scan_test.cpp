/*
 * Checks the finder and the mapper of each entry that SupportedLineByteFinders returns. The
 * finders are compared with the first entry on random text and then with known positions, and the
 * mappers with a bitmap built one byte at a time. The line bytes are CR, LF, NUL and Ctrl-Z; a
 * mapper sets one bit for each and returns whether it met a Ctrl-Z.
 */
#include "engine/line_byte_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace citeweld {
namespace {

// Bytes near the four line bytes and at the ends of the signed and unsigned
// ranges, where a vector compare could go wrong.
constexpr char kAlphabet[] = {'a',    ' ',    '\x09', '\x0b', '\x0c', '\x0e', '\x19', '\x1b',
                              '\x7f', '\x80', '\x8d', '\x9a', '\xff', '\r',   '\n',   '\0',
                              '\x1a'};

TEST(LineByteScanTest, EveryFinderAgreesWithTheByteLoop) {
  const auto finders = SupportedLineByteFinders();
  ASSERT_FALSE(finders.empty());
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  for (int round = 0; round < 3000; ++round) {
    // Mostly plain text with a special byte now and then, at any offset.
    const std::size_t size = next() % 100;
    std::string text(size, 'x');
    for (char& c : text) {
      // The braced list adds no terminator, so sizeof is exactly the number of entries.
      if (next() % 8 == 0) c = kAlphabet[next() % sizeof kAlphabet];
    }
    // Starting inside the string varies the alignment of the scan; size 0 is split off because the
    // modulo needs a nonzero divisor.
    const std::size_t from = size == 0 ? 0 : next() % size;
    const char* begin = text.data() + from;
    const char* end = text.data() + size;
    // The first entry is the yardstick here and so passes against itself; the next test is what
    // checks it independently.
    const char* expected = finders[0].find(begin, end);
    for (const NamedLineByteFinder& finder : finders) {
      EXPECT_EQ(finder.find(begin, end) - begin, expected - begin)
          << finder.name << " on round " << round;
    }
  }
}

TEST(LineByteScanTest, FindsEachLineByteAndNothingElse) {
  for (const NamedLineByteFinder& finder : SupportedLineByteFinders()) {
    std::string plain;
    for (int c = 0; c < 256; ++c) {
      if (c != '\r' && c != '\n' && c != 0 && c != 0x1a) plain += static_cast<char>(c);
    }
    // With no line byte in the range, a finder must return its end pointer.
    EXPECT_EQ(finder.find(plain.data(), plain.data() + plain.size()), plain.data() + plain.size())
        << finder.name;
    for (const char special : {'\r', '\n', '\0', '\x1a'}) {
      // These offsets lie on both sides of the 16 and 32 byte boundaries, and 70 falls behind the
      // last whole 32 byte block of the 80.
      for (std::size_t at : {0u, 15u, 16u, 31u, 32u, 70u}) {
        std::string text(80, 'x');
        text[at] = special;
        EXPECT_EQ(finder.find(text.data(), text.data() + text.size()) - text.data(),
                  static_cast<std::ptrdiff_t>(at))
            << finder.name << ", byte " << int(special) << " at " << at;
      }
    }
  }
}

TEST(LineByteScanTest, EveryMapperMarksExactlyTheLineBytesAndReportsCtrlZ) {
  std::uint32_t state = 777;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  constexpr std::uint64_t kUntouched = 0x5a5a5a5a5a5a5a5au;
  for (const NamedLineByteFinder& finder : SupportedLineByteFinders()) {
    for (int round = 0; round < 2000; ++round) {
      // Sizes around whole words and blocks, at any alignment.
      const std::size_t size = round < 260 ? static_cast<std::size_t>(round) : next() % 300;
      const std::size_t from = next() % 16;
      std::string text(from + size, 'x');
      const int density = 1 + static_cast<int>(next() % 16);
      for (char& c : text) {
        if (static_cast<int>(next() % 64) < density) c = kAlphabet[next() % sizeof kAlphabet];
      }
      const char* begin = text.data() + from;
      std::vector<std::uint64_t> expected((size + 63) / 64, 0);
      bool ctrl_z = false;
      for (std::size_t i = 0; i < size; ++i) {
        const char c = begin[i];
        if (c == '\r' || c == '\n' || c == '\0' || c == '\x1a') {
          // Bits count from `begin`, lowest first: byte 70 is bit 6 of word 1. Bits past `size` in
          // the last word must be zero.
          expected[i / 64] |= std::uint64_t{1} << (i % 64);
        }
        ctrl_z |= c == '\x1a';
      }
      // One word more than the mapper may write, which it must leave alone.
      std::vector<std::uint64_t> bits(expected.size() + 1, kUntouched);
      EXPECT_EQ(finder.map(begin, size, bits.data()), ctrl_z)
          << finder.name << " on round " << round;
      EXPECT_EQ(bits.back(), kUntouched) << finder.name << " on round " << round;
      // The guard word goes, so that both vectors have the same length for the comparison.
      bits.pop_back();
      EXPECT_EQ(bits, expected) << finder.name << " on round " << round;
    }
  }
}

}  // namespace
}  // namespace citeweld
