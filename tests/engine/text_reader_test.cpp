#include "engine/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/failure.h"

namespace citeweld {
namespace {

using namespace std::string_literals;

// Every line of `data`, read with the given chunk and buffer sizes, and
// read ahead or not. Each line is copied only after the end test, which
// must leave it intact.
std::vector<std::string> ReadAll(const std::string& data, std::size_t chunk, std::size_t buffer,
                                 std::size_t max_line = kMaxLineLength, bool ahead = false) {
  MemorySource source(data, chunk);
  TextReader reader(source, buffer, max_line);
  if (ahead) reader.ReadAhead();
  std::vector<std::string> lines;
  while (!reader.AtEnd()) {
    const std::string_view line = reader.ReadTextLine();
    reader.AtEnd();
    lines.emplace_back(line);
  }
  return lines;
}

// Source chunk sizes and reader buffer sizes that put every byte at a
// refill boundary somewhere, plus the defaults.
const std::size_t kChunks[] = {1, 2, 3, 7, static_cast<std::size_t>(-1)};
const std::size_t kBuffers[] = {1, 2, 3, 5, 16, 63, 64, 65, 128, std::size_t{1} << 20};

struct LineCase {
  const char* name;
  std::string data;
  std::vector<std::string> lines;
};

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
    // The reader marks line bytes 64 to a word: line ends on either side of
    // a word boundary, a CR LF split by one, lines longer than a word.
    {"line ends around 64-byte words",
     std::string(62, 'a') + "\r\n" + std::string(63, 'b') + "\r\n" + std::string(64, 'c') + "\n" +
         std::string(65, 'd') + "\re",
     {std::string(62, 'a'), std::string(63, 'b'), std::string(64, 'c'), std::string(65, 'd'),
      "e"}},
    {"a line longer than three words", std::string(200, 'x') + "\r\ny",
     {std::string(200, 'x'), "y"}},
    {"NUL at the end of a word, Ctrl-Z after one",
     std::string(63, 'a') + "\0"s + "b\r\n" + std::string(63, 'c') + "\x1a" "d",
     {std::string(63, 'a') + "b", std::string(63, 'c')}},
    {"Ctrl-Z right after a whole word", std::string(64, 'a') + "\x1a", {std::string(64, 'a')}},
    {"empty lines across a word boundary", std::string(60, 'a') + "\r\n\r\n\r\n\n\nb",
     {std::string(60, 'a'), "", "", "", "", "b"}},
    {"lone CRs and LFs at word ends", std::string(63, 'a') + "\r" + std::string(63, 'b') + "\n\r",
     {std::string(63, 'a'), std::string(63, 'b'), ""}},
};

TEST(TextReaderTest, SplitsLinesAtEveryChunkAndBufferSize) {
  for (const LineCase& c : kLineCases) {
    for (std::size_t chunk : kChunks) {
      for (std::size_t buffer : kBuffers) {
        for (const bool ahead : {false, true}) {
          EXPECT_EQ(ReadAll(c.data, chunk, buffer, kMaxLineLength, ahead), c.lines)
              << "case " << c.name << ", chunk " << chunk << ", buffer " << buffer
              << (ahead ? ", read ahead" : "");
        }
      }
    }
  }
}

TEST(TextReaderTest, ReadingPastTheEndFailsWithErrorSixtyTwo) {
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
      for (const bool ahead : {false, true}) {
        // At the limit, and NUL bytes do not count towards it.
        EXPECT_EQ(ReadAll("12345\r\n12\0\0\0" "345"s, chunk, buffer, 5, ahead),
                  (std::vector<std::string>{"12345", "12345"}))
            << "chunk " << chunk << ", buffer " << buffer;
        for (const std::string& data : {"123456\r\n"s, "1234\0" "56"s, "ok\r\n123456"s}) {
          try {
            ReadAll(data, chunk, buffer, 5, ahead);
            ADD_FAILURE() << "no failure, chunk " << chunk << ", buffer " << buffer;
          } catch (const Failure& failure) {
            EXPECT_EQ(failure.ErrorNumber, error_number::kOutOfMemory);
          }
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
    if (done_) throw Failure(error_number::kDeviceIoError);
    done_ = true;
    const std::size_t n = std::min(size, data_.size());
    data_.copy(buffer, n);
    return n;
  }

 private:
  std::string data_;
  bool done_ = false;
};

// Hands out its chunks one by one; a read after the last one fails.
class ChunksThenFailSource : public ByteSource {
 public:
  explicit ChunksThenFailSource(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    ++reads_;
    if (next_ == chunks_.size()) throw Failure(error_number::kDeviceIoError);
    const std::string& chunk = chunks_[next_++];
    const std::size_t n = std::min(size, chunk.size());
    chunk.copy(buffer, n);
    return n;
  }

 private:
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;

 public:
  std::size_t reads_ = 0;  // reads asked for, also the one that fails
};

TEST(TextReaderTest, NothingIsReadAfterCtrlZInALaterRefill) {
  for (const bool ahead : {false, true}) {
    for (const std::string& second : {"cd\x1a" "ef"s, "cd\r\n\x1a"s, "\x1a"s, "\ncd\x1a"s}) {
      ChunksThenFailSource source({"ab\r", second});
      {
        TextReader reader(source, 16);
        if (ahead) reader.ReadAhead();
        std::vector<std::string> lines;
        while (!reader.AtEnd()) lines.emplace_back(reader.ReadTextLine());
        EXPECT_TRUE(reader.AtEnd());
        const std::vector<std::string> expected = second == "\x1a"
                                                      ? std::vector<std::string>{"ab"}
                                                      : std::vector<std::string>{"ab", "cd"};
        EXPECT_EQ(lines, expected) << "second chunk of " << second.size() << " bytes";
        EXPECT_EQ(reader.Counted().ctrl_z_offset, 3 + second.find('\x1a'));
      }
      EXPECT_EQ(source.reads_, 2u) << "no read after the Ctrl-Z, also ahead";
    }
  }
}

// Read ahead, the source's failure comes out where it would without: after
// the lines before it; so do the counts and the position.
TEST(TextReaderTest, ReadAheadFailsAndCountsAsReadingInTurn) {
  struct Seen {
    std::vector<std::string> lines;
    int error = 0;
    std::uint64_t crlf = 0, lf = 0, cr = 0, nul = 0, position = 0;
    bool operator==(const Seen&) const = default;
  };
  const auto read = [](bool ahead, bool fail) {
    std::vector<std::string> chunks = {"ab\r"s, "\ncd\n\0e\r"s, "f\r\ngh"s};
    if (!fail) chunks.push_back("");  // the end, then no more reads
    ChunksThenFailSource source(chunks);
    TextReader reader(source, 8);
    reader.CountLineEnds();
    if (ahead) reader.ReadAhead();
    Seen seen;
    try {
      while (!reader.AtEnd()) seen.lines.emplace_back(reader.ReadTextLine());
    } catch (const Failure& failure) {
      seen.error = failure.ErrorNumber;
    }
    const TextReader::Counts& c = reader.Counted();
    seen.crlf = c.crlf_ends;
    seen.lf = c.lf_ends;
    seen.cr = c.cr_ends;
    seen.nul = c.nul_bytes;
    seen.position = reader.Position();
    return seen;
  };
  for (const bool fail : {false, true}) {
    const Seen in_turn = read(false, fail);
    EXPECT_EQ(read(true, fail), in_turn) << (fail ? "failing" : "ending");
    EXPECT_EQ(in_turn.error, fail ? error_number::kDeviceIoError : 0);
    // Failing, the last line has no end yet.
    const std::vector<std::string> lines =
        fail ? std::vector<std::string>{"ab", "cd", "e", "f"}
             : std::vector<std::string>{"ab", "cd", "e", "f", "gh"};
    EXPECT_EQ(in_turn.lines, lines);
    EXPECT_EQ(in_turn.nul, 1u);
  }
}

// The block copies of the passes read up to kLineSlack bytes past a line;
// with the address sanitizer this test fails when one of them is not there.
TEST(TextReaderTest, EveryLineIsFollowedByItsSlack) {
  const std::string data = "short\r\n" + std::string(70, 'v') + "\nnul\0s\r\n\r\n"s +
                           std::string(300, 'w') + "\r" + "last";
  for (std::size_t chunk : kChunks) {
    for (std::size_t buffer : kBuffers) {
      MemorySource source(data, chunk);
      TextReader reader(source, buffer);
      if (chunk % 2 == 1) reader.ReadAhead();  // a second buffer has its slack too
      std::size_t count = 0;
      while (!reader.AtEnd()) {
        const std::string_view line = reader.ReadTextLine();
        volatile char sink = 0;
        for (std::size_t i = 0; i < kLineSlack; ++i) sink = sink ^ line.data()[line.size() + i];
        ++count;
      }
      EXPECT_EQ(count, 6u) << "chunk " << chunk << ", buffer " << buffer;
    }
  }
}

TEST(TextReaderTest, NothingIsReadAfterCtrlZ) {
  OneShotSource source("line\r\n\x1a" "rest");
  TextReader reader(source);
  ASSERT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadTextLine(), "line");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
}  // namespace citeweld
