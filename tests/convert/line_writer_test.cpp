/*
 * Checks the buffered line writer, which adds CR LF to lines and passes the same bytes to its sink
 * whatever the buffer size. Small writes stay in the buffer until Flush, so a full disk may show
 * up either in a write or in the flush.
 */
#include "convert/line_writer.h"

#include <gtest/gtest.h>

#include "errors/failure.h"

namespace citeweld {
namespace {

TEST(LineWriterTest, WritesTheSameBytesAtEveryBufferSize) {
  const std::string expected = "ab" "cde\r\n" "\r\n" "0123456789" "\"x\",\"y\"\r\n";
  // The small sizes are shorter than some of the pieces, so a single write has to span several
  // buffers.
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
  // Six characters and CR LF make 8 bytes a line.
  EXPECT_EQ(sink.Data().size(), 8000u);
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
    // With its CR LF this line takes exactly the 5 bytes the sink has room for; the next one
    // cannot fit.
    unbuffered.WriteLine("abc");
    unbuffered.WriteLine("def");
    ADD_FAILURE() << "no failure from Write";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.ErrorNumber, error_number::kDiskFull);
  }
}

}  // namespace
}  // namespace citeweld
