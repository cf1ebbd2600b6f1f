// The text reader's long lines: heads kept, heads that ask for the whole
// line, lines passed over unread up to a point, the copy of a long line
// given back, and the limit's failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text_reader.h"
#include "files/failure.h"

namespace citeweld {
namespace {

using namespace std::string_literals;

const std::size_t kChunks[] = {1, 3, 7, static_cast<std::size_t>(-1)};
const std::size_t kBuffers[] = {1, 2, 5, 16, 64, 1000};

// A line as read with heads of 4 bytes, kept whole when it begins "KEEP".
struct HeadLine {
  std::string text;
  std::uint64_t length;
  bool operator==(const HeadLine&) const = default;
};

std::vector<HeadLine> ReadHeads(const std::string& data, std::size_t chunk, std::size_t buffer) {
  MemorySource source(data, chunk);
  TextReader reader(source, buffer);
  reader.KeepOnlyHeads(4, [](std::string_view head) { return head == "KEEP"; });
  std::vector<HeadLine> lines;
  while (!reader.AtEnd()) {
    const std::string_view line = reader.ReadTextLine();
    lines.push_back({std::string(line), reader.LineLength(line)});
  }
  return lines;
}

TEST(TextReaderLongLinesTest, AHeadCanAskForTheWholeLine) {
  // Lines that stay views are whole whatever their head; lines the reader
  // copies (across refills, or with NUL bytes) are cut unless they ask.
  const std::string data = "KEEP this whole line\nDROP the rest of this one\nKEEP\0 a NUL\nab\n"s;
  const std::vector<HeadLine> cut = {{"KEEP this whole line", 20},
                                     {"DROP", 25},
                                     {"KEEP a NUL", 10},
                                     {"ab", 2}};
  for (const std::size_t chunk : kChunks) {
    for (const std::size_t buffer : kBuffers) {
      const std::vector<HeadLine> lines = ReadHeads(data, chunk, buffer);
      ASSERT_EQ(lines.size(), 4u) << "chunk " << chunk << ", buffer " << buffer;
      EXPECT_EQ(lines[0], cut[0]) << "chunk " << chunk << ", buffer " << buffer;
      EXPECT_EQ(lines[2], cut[2]) << "chunk " << chunk << ", buffer " << buffer;
      EXPECT_EQ(lines[3], cut[3]) << "chunk " << chunk << ", buffer " << buffer;
      // The second line is a view when a refill holds it, else its head.
      EXPECT_EQ(lines[1].length, 25u) << "chunk " << chunk << ", buffer " << buffer;
      EXPECT_TRUE(lines[1].text == "DROP" || lines[1].text == "DROP the rest of this one")
          << "chunk " << chunk << ", buffer " << buffer << ": " << lines[1].text;
    }
  }
}

TEST(TextReaderLongLinesTest, SkipLinePassesOverALineOrGivesUpInsideIt) {
  struct Case {
    const char* what;
    std::string data;
    std::uint64_t give_up_at;
    bool passed;         // the line was passed over
    std::string next;    // then the next line
  } cases[] = {
      {"a short line", "abc\nnext\n", 100, true, "next"},
      {"CR LF", "abc\r\nnext", 100, true, "next"},
      {"a lone CR", "abc\rnext", 100, true, "next"},
      {"NUL bytes do not end it", "a\0b\0c\nnext"s, 100, true, "next"},
      {"the last line, without a line end", "abc", 100, true, ""},
      {"a Ctrl-Z ends it and the text", "abc\x1a" "def\nnext", 100, true, ""},
      {"a line that runs on past the point", std::string(5000, 'x') + "\nnext", 3000, false, ""},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : kChunks) {
      for (const std::size_t buffer : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
        MemorySource source(c.data, chunk);
        TextReader reader(source, buffer);
        const std::string where =
            std::string(c.what) + ", chunk " + std::to_string(chunk) + ", buffer " +
            std::to_string(buffer);
        ASSERT_EQ(reader.SkipLine(c.give_up_at), c.passed) << where;
        if (!c.passed) {
          // It gave up no later than one refill past the point.
          EXPECT_LE(reader.Position(), c.give_up_at + buffer) << where;
          continue;
        }
        if (c.next.empty()) {
          EXPECT_TRUE(reader.AtEnd()) << where;
        } else {
          ASSERT_FALSE(reader.AtEnd()) << where;
          EXPECT_EQ(reader.ReadTextLine(), c.next) << where;
        }
      }
    }
  }
}

TEST(TextReaderLongLinesTest, ALongLinesCopyIsGivenBackAndLinesGoOnAsBefore) {
  const std::string data = std::string(3 << 20, 'x') + "\nshort\n" + std::string(3 << 20, 'y');
  MemorySource source(data, 4096);
  TextReader reader(source, 4096);
  EXPECT_EQ(reader.ReadTextLine().size(), std::size_t{3} << 20);
  reader.LetGoOfLongLine();
  EXPECT_EQ(reader.ReadTextLine(), "short");
  reader.LetGoOfLongLine();  // a view: nothing to give back, the next line is whole
  const std::string_view last = reader.ReadTextLine();
  EXPECT_EQ(last, std::string(3 << 20, 'y'));
  EXPECT_TRUE(reader.AtEnd());
}

TEST(TextReaderLongLinesTest, ALineOverTheLimitNamesTheLimit) {
  for (const std::size_t buffer : {std::size_t{3}, std::size_t{1000}}) {
    MemorySource source("ok\n1234567\n");
    TextReader reader(source, buffer, 5);
    EXPECT_EQ(reader.ReadTextLine(), "ok");
    try {
      reader.ReadTextLine();
      ADD_FAILURE() << "no failure, buffer " << buffer;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.ErrorNumber, error_number::kOutOfMemory);
      EXPECT_EQ(failure.Limit, PassedLimit::kLine);
      EXPECT_EQ(failure.LimitBytes, 5u);
      EXPECT_EQ(failure.Line, 0u);  // the reader counts no lines
      EXPECT_EQ(FailureText(failure), "a line is longer than 5 bytes, the longest line that can be read");
    }
  }
  Failure numbered = LimitFailure(PassedLimit::kLine, std::uint64_t{256} << 20);
  numbered.Line = 3;
  EXPECT_EQ(FailureText(numbered), "line 3 is longer than 256 MiB, the longest line that can be read");
  Failure record = LimitFailure(PassedLimit::kRecord, std::uint64_t{1} << 10);
  record.Line = 12;
  EXPECT_EQ(FailureText(record),
            "the record from line 12 holds more than 1 KiB of text, the most one record can hold");
  EXPECT_EQ(FailureText(Failure(error_number::kOutOfMemory)), "Out of Memory. File Too Large.");
}

}  // namespace
}  // namespace citeweld
