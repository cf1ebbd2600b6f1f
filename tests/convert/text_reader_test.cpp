/*
 * Checks how the text reader cuts bytes into lines: CR, LF and CR LF end a line, NUL bytes are
 * dropped and Ctrl-Z ends the input. ReadAll runs a table of inputs through many pairs of source
 * chunk and reader buffer sizes, since the lines must not depend on where a refill falls. AtEnd
 * has to be asked before ReadTextLine, which throws at the end of the input. Other tests cover
 * that failure, the limit on line length and the rule that the source is left alone after Ctrl-Z.
 */
#include "convert/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/failure.h"

namespace citeweld {
namespace {

using namespace std::string_literals;

// Every line of `data`, read with the given chunk and buffer sizes. Each
// line is copied only after the end test, which must leave it intact.
std::vector<std::string> ReadAll(const std::string& data, std::size_t chunk, std::size_t buffer,
                                 std::size_t max_line = kMaxLineLength) {
  MemorySource source(data, chunk);
  TextReader reader(source, buffer, max_line);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) {
    // This is a view and not a copy, so it is only good while the reader leaves the bytes behind
    // it in place.
    const std::string_view line = reader.ReadTextLine();
    reader.AtEnd();
    lines.emplace_back(line);
  }
  return lines;
}

// Source chunk sizes and reader buffer sizes that put every byte at a
// refill boundary somewhere, plus the defaults.
const std::size_t kChunks[] = {1, 2, 3, 7, static_cast<std::size_t>(-1)};
const std::size_t kBuffers[] = {1, 2, 3, 5, 16, std::size_t{1} << 20};

struct LineCase {
  const char* name;
  // Data with NUL bytes needs the s suffix, as a plain literal would be cut at the first NUL.
  std::string data;
  std::vector<std::string> lines;
};

// CR LF is one line end only when the two bytes touch: with a NUL between them, the CR ends one
// line and the LF ends an empty one. A NUL alone still gives one empty line, because the input was
// not at its end. Literals are split after \x1a where a hex digit follows, which the escape would
// otherwise take in.
const LineCase kLineCases[] = {
    {"empty file", "", {}},
    {"Ctrl-Z first", "\x1a" "abc\r\n", {}},
    {"missing final line end", "abc", {"abc"}},
    {"CR LF at the end is no extra line", "abc\r\n", {"abc"}},
    {"CR LF lines", "a\r\nbc\r\n", {"a", "bc"}},
    {"lone CR", "a\rb\r", {"a", "b"}},
    {"lone LF", "a\nb\n", {"a", "b"}},
    {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
    {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
    {"empty lines", "\r\n\r\n\n", {"", "", ""}},
    {"NULs dropped", "a\0b\0\0c\r\n\0"s, {"abc", ""}},
    {"NUL alone", "\0"s, {""}},
    {"NUL between CR and LF", "a\r\0\nb"s, {"a", "", "b"}},
    {"Ctrl-Z inside a line", "ab\x1a" "cd\r\nef", {"ab"}},
    {"Ctrl-Z after CR", "ab\r\x1a\nx", {"ab"}},
    {"Ctrl-Z after CR LF", "ab\r\n\x1a\r\n", {"ab"}},
    {"Ctrl-Z after a NUL", "ab\0\x1a"s, {"ab"}},
    {"other bytes pass through", "\x80\xff\t\x1b\x7f\r\n", {"\x80\xff\t\x1b\x7f"}},
    {"line ends at every offset of a 16-byte block",
     std::string(15, 'a') + "\r\n" + std::string(16, 'b') + "\n" + std::string(17, 'c') + "\r" +
         std::string(33, 'd') + "\r\n",
     {std::string(15, 'a'), std::string(16, 'b'), std::string(17, 'c'), std::string(33, 'd')}},
    {"a long line over many refills", std::string(1000, 'x') + "\r\ny",
     {std::string(1000, 'x'), "y"}},
};

TEST(TextReaderTest, SplitsLinesAtEveryChunkAndBufferSize) {
  for (const LineCase& c : kLineCases) {
    for (std::size_t chunk : kChunks) {
      for (std::size_t buffer : kBuffers) {
        EXPECT_EQ(ReadAll(c.data, chunk, buffer), c.lines)
            << "case " << c.name << ", chunk " << chunk << ", buffer " << buffer;
      }
    }
  }
}

TEST(TextReaderTest, ReadingPastTheEndFailsWithErrorSixtyTwo) {
  // In the last input Ctrl-Z is the end, although more bytes follow it.
  for (const std::string& data : {""s, "abc\r\n"s, "abc"s, "abc\x1a" "def"s}) {
    MemorySource source(data);
    TextReader reader(source);
    while (!reader.AtEnd()) reader.ReadTextLine();
    try {
      reader.ReadTextLine();
      ADD_FAILURE() << "no failure for " << data.size() << " bytes";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.ErrorNumber, error_number::kInputPastEnd);
    }
  }
}

TEST(TextReaderTest, LineLongerThanTheLimitFailsWithErrorSeven) {
  for (std::size_t chunk : kChunks) {
    for (std::size_t buffer : kBuffers) {
      // At the limit, and NUL bytes do not count towards it.
      EXPECT_EQ(ReadAll("12345\r\n12\0\0\0" "345"s, chunk, buffer, 5),
                (std::vector<std::string>{"12345", "12345"}))
          << "chunk " << chunk << ", buffer " << buffer;
      // Six characters against a limit of 5. The NUL neither counts nor splits the second input,
      // and the third fails only on its second line.
      for (const std::string& data : {"123456\r\n"s, "1234\0" "56"s, "ok\r\n123456"s}) {
        try {
          ReadAll(data, chunk, buffer, 5);
          ADD_FAILURE() << "no failure, chunk " << chunk << ", buffer " << buffer;
        } catch (const Failure& failure) {
          EXPECT_EQ(failure.ErrorNumber, error_number::kOutOfMemory);
        }
      }
    }
  }
}

// Hands out its bytes at once; any further read fails.
class OneShotSource : public ByteSource {
 public:
  explicit OneShotSource(std::string data) : data_(std::move(data)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    // Failing instead of returning 0 exposes a second read, which an ordinary empty source would
    // hide.
    if (done_) throw Failure(error_number::kDeviceIoError);
    done_ = true;
    // Bytes that do not fit are never handed out, so the data must fit the reader's buffer.
    const std::size_t n = std::min(size, data_.size());
    data_.copy(buffer, n);
    return n;
  }

 private:
  std::string data_;
  bool done_ = false;
};

TEST(TextReaderTest, NothingIsReadAfterCtrlZ) {
  OneShotSource source("line\r\n\x1a" "rest");
  TextReader reader(source);
  ASSERT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadTextLine(), "line");
  // The end has to be known from the Ctrl-Z already in the buffer. Asking twice shows that the
  // answer is kept without another read.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
}  // namespace citeweld
