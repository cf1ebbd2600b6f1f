/*
 * Checks the source that drops a UTF-8 byte order mark from the front of another source, and
 * DownloadText, which reads lines with the mark gone. The bytes EF BB BF are dropped once, and
 * only when all three open the data; anything else passes through unchanged.
 */
#include "engine/byte_order_mark.h"

#include <gtest/gtest.h>

#include <string>

namespace citeweld {
namespace {

using namespace std::string_literals;

// Every byte `source` hands out, read `size` bytes at a time.
std::string ReadAll(ByteSource& source, std::size_t size) {
  std::string all;
  // Reused for every read, so only the first n bytes are taken each time. A read of 0 ends the
  // loop.
  std::string buffer(size, '\0');
  while (const std::size_t n = source.Read(buffer.data(), buffer.size())) all.append(buffer, 0, n);
  return all;
}

TEST(ByteOrderMarkTest, OnlyAWholeMarkAtTheVeryStartIsDropped) {
  struct Case {
    const char* name;
    std::string data;
    std::string expected;
    bool skipped;
  } cases[] = {
      {"mark, then text", "\xEF\xBB\xBFTI  - A\r\n", "TI  - A\r\n", true},
      {"mark alone", "\xEF\xBB\xBF", "", true},
      {"no mark", "TI  - A\r\n", "TI  - A\r\n", false},
      {"empty", "", "", false},
      {"two bytes of a mark", "\xEF\xBB", "\xEF\xBB", false},
      {"a broken mark", "\xEF\xBB" "A\r\n", "\xEF\xBB" "A\r\n", false},
      {"a second mark is text", "\xEF\xBB\xBF\xEF\xBB\xBF" "A", "\xEF\xBB\xBF" "A", true},
      {"a mark after text is text", "A\xEF\xBB\xBF", "A\xEF\xBB\xBF", false},
      {"NUL inside the mark", "\xEF\0\xBB\xBF"s, "\xEF\0\xBB\xBF"s, false},
  };
  // The mark may arrive a byte at a time, and be read into small buffers.
  for (const auto& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
      for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
        MemorySource memory(c.data, chunk);
        WithoutByteOrderMark source(memory);
        EXPECT_EQ(ReadAll(source, size), c.expected) << c.name << ", chunk " << chunk;
        // Asked after the source is drained, when its first bytes have surely been seen.
        EXPECT_EQ(source.SkippedMark(), c.skipped) << c.name;
      }
    }
  }
}

TEST(ByteOrderMarkTest, TheFirstLineOfTheDownloadIsItsFirstLabelLine) {
  // With the mark left in, the first line would begin with EF BB BF and not with its label PMID.
  MemorySource memory("\xEF\xBB\xBFPMID- 1\r\nTI  - A\r\n");
  DownloadText text(memory);
  EXPECT_EQ(text.reader().ReadTextLine(), "PMID- 1");
  EXPECT_EQ(text.reader().ReadTextLine(), "TI  - A");
  EXPECT_TRUE(text.reader().AtEnd());
}

}  // namespace
}  // namespace citeweld
