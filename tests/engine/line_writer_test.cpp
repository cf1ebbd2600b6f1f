#include "engine/line_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "files/failure.h"

namespace citeweld {
namespace {

TEST(LineWriterTest, WritesTheSameBytesAtEveryBufferSize) {
  const std::string expected = "ab" "cde\r\n" "\r\n" "0123456789" "\"x\",\"y\"\r\n";
  for (std::size_t buffer : {1u, 2u, 3u, 4u, 1u << 20}) {
    MemorySink sink;
    LineWriter writer(sink, buffer);
    writer.Write("ab");
    writer.WriteLine("cde");
    writer.Write("");
    writer.WriteLine("");
    writer.Write("0123456789");
    writer.WriteLine("\"x\",\"y\"");
    writer.Flush();
    EXPECT_EQ(sink.Data(), expected) << "buffer " << buffer;
  }
}

TEST(LineWriterTest, HoldsSmallWritesUntilFlushed) {
  MemorySink sink;
  LineWriter writer(sink);
  for (int i = 0; i < 1000; ++i) writer.WriteLine("a line");
  EXPECT_EQ(sink.Data(), "");
  writer.Flush();
  EXPECT_EQ(sink.Data().size(), 8000u);
}

// Keeps every write it is handed as one piece, so that tests can compare
// where the writer flushed.
class RecordingSink : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { writes.emplace_back(data, size); }
  std::vector<std::string> writes;
};

TEST(LineWriterTest, WriteLineWithSlackWritesAndFlushesLikeWriteLine) {
  // Lines of every length around the block size, cut from one text so that
  // each is followed by the readable bytes the block copy needs.
  std::string text;
  for (int i = 0; i < 400; ++i) text += static_cast<char>('a' + i % 26);
  std::vector<std::string_view> lines;
  for (std::size_t size = 0; size <= kWriteSlack + 6; ++size) {
    lines.push_back(std::string_view(text).substr(size * 3 % 50, size));
  }
  for (std::size_t buffer : {1u, 2u, 3u, 5u, 63u, 64u, 65u, 66u, 67u, 100u, 1u << 20}) {
    RecordingSink plain;
    RecordingSink blocks;
    LineWriter plain_writer(plain, buffer);
    LineWriter block_writer(blocks, buffer);
    for (int round = 0; round < 3; ++round) {
      for (std::string_view line : lines) {
        plain_writer.WriteLine(line);
        block_writer.WriteLineWithSlack(line);
      }
    }
    plain_writer.Flush();
    block_writer.Flush();
    EXPECT_EQ(blocks.writes, plain.writes) << "buffer " << buffer;
  }
}

TEST(LineWriterTest, ClaimGivesRoomOnlyBehindWhatFits) {
  RecordingSink sink;
  LineWriter writer(sink, 8);
  writer.Write("ab");
  char* room = writer.Claim(6);
  ASSERT_NE(room, nullptr);
  std::memcpy(room, "cdefgh", 6);
  EXPECT_EQ(writer.Claim(1), nullptr);  // full: nothing claimed, nothing flushed
  EXPECT_TRUE(sink.writes.empty());
  writer.Write("i");
  room = writer.Claim(0);
  EXPECT_NE(room, nullptr);
  EXPECT_EQ(writer.Claim(8), nullptr);
  writer.Flush();
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"abcdefgh", "i"}));
}

TEST(LineWriterTest, AlignedBytesStartAtAMultipleOfTheAlignment) {
  for (std::size_t size : {1u, 2u, 63u, 64u, 65u, 1000u, 1u << 20}) {
    for (int i = 0; i < 4; ++i) {
      const AlignedBytes bytes(size);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes.get()) % kBufferAlignment, 0u) << size;
      // All of it is there (the address sanitizer checks both ends).
      std::memset(bytes.get(), 'x', size);
      EXPECT_EQ(bytes[0], 'x');
      EXPECT_EQ(bytes[size - 1], 'x');
    }
  }
}

TEST(LineWriterTest, FullDiskFailsWithErrorSixtyOne) {
  // Buffered: the failure comes from Flush, and the failed bytes are dropped.
  MemorySink full(5);
  LineWriter buffered(full);
  buffered.WriteLine("abcdef");
  try {
    buffered.Flush();
    ADD_FAILURE() << "no failure from Flush";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.ErrorNumber, error_number::kDiskFull);
  }
  EXPECT_NO_THROW(buffered.Flush());
  EXPECT_EQ(full.Data(), "abcde");

  // A small buffer: the failure comes from Write.
  MemorySink small(5);
  LineWriter unbuffered(small, 4);
  try {
    unbuffered.WriteLine("abc");
    unbuffered.WriteLine("def");
    ADD_FAILURE() << "no failure from Write";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.ErrorNumber, error_number::kDiskFull);
  }
}

}  // namespace
}  // namespace citeweld
