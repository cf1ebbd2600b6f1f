/*
 * Checks pass one, which copies the lines of a download that match the labels into a work file,
 * turns each run of other lines into one separator and closes with an end sentinel. The CleanUp
 * helper runs the pass on a string and fills a PassRun with the text, the final line counter and
 * the counter values shown on the way. Several tests repeat the same input with tiny source,
 * reader and writer sizes, which must not change the result.
 */
#include "engine/clean_up_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pass_harness.h"
#include "files/failure.h"

namespace citeweld {
namespace {

using namespace std::string_literals;

const std::string kSep(kSeparatorLine);
const std::string kEnd(kEndSentinel);

// The example table of pass one: L = 4, labels L1, L2, L3.
const std::string kExampleDownload = CrLfLines({
    "SEARCH 1 OF 2",
    "",
    "L1  - First title of the work",
    "      continued on a second line",
    "L2  - Author One",
    "L3  - Journal 4, 1989",
    "",
    "",
});

TEST(CleanUpPassTest, ExampleGivesItsWorkFileAtEveryChunking) {
  // Labels are padded to L = 4 characters, and 7 is the column where the text of a line starts.
  const PassSettings settings = MakeSettings(4, 7, {"L1", "L2", "L3"});
  ASSERT_EQ(settings.PackedLabels, " L1   L2   L3     ");
  const std::string expected = CrLfLines({
      kSep,
      "L1  - First title of the work",
      "      continued on a second line",
      "L2  - Author One",
      "L3  - Journal 4, 1989",
      kSep,
      kEnd,
  });
  for (const Chunking chunking : {Chunking{}, Chunking{1, 3, 1}, Chunking{2, 16, 5},
                                  Chunking{3, 7, 64}, Chunking{7, 1, 2}}) {
    PassRun run;
    CleanUp(kExampleDownload, settings, run, chunking);
    EXPECT_EQ(run.text, expected) << "chunk " << chunking.source_chunk;
    // The counter takes in dropped lines too: the download has 8 lines, though the work file keeps
    // only 4 of them.
    EXPECT_EQ(run.counter, 8);
    EXPECT_EQ(run.shown, (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  }
}

struct CleanUpCase {
  const char* name;
  PassSettings settings;
  std::string download;
  std::vector<std::string> work;  // the lines before the end sentinel
  // Lines read, whether kept or not.
  std::int16_t counter;
};

const PassSettings kExample = MakeSettings(4, 7, {"L1", "L2", "L3"});

// The cases fit one rule: the start of a line, normally L characters, is looked up in the packed
// labels and counts only if its first occurrence lies past offset 0. With L = 2 the labels pack to
// " AB AC   ". The line " Ax" looks up " A", found first at offset 0, so it is dropped although "
// A" occurs again at offset 3. Continuation lines are kept when the blanks after the last label
// are long enough: PMID and TITL leave three, too few for a lookup of four, while SO leaves five.
const CleanUpCase kCases[] = {
    {"empty input gives the sentinel alone", kExample, "", {}, 0},
    {"a run at the start and a long run later give one separator each", kExample,
     "\r\nhead\r\n\r\nL1  - a\r\n\r\nx\r\n\r\n\r\n", {kSep, "L1  - a", kSep}, 8},
    {"L+1 characters ending in a blank are looked up whole",
     MakeSettings(4, 7, {"ABCD", "EFGH"}), "BCD  \nBCD x\n", {kSep, "BCD x"}, 2},
    {"five blanks need five blanks in the packed labels", MakeSettings(4, 7, {"AB", "CDE"}),
     "     \n    x\n      indented\n", {kSep, "    x", "      indented"}, 3},
    {"a line shorter than L is looked up whole", kExample, "L2\nL\nQ\n", {"L2", "L", kSep}, 3},
    {"only the first occurrence counts", MakeSettings(2, 4, {"AB", "AC"}),
     " Ax\nAC x\n", {kSep, "AC x"}, 2},
    {"a probe across the blank between labels", kExample, "1   x\n", {"1   x"}, 1},
    {"L = 0 keeps no line", MakeSettings(0, 1, {"", ""}), "abc\n \n\nabc\n", {kSep}, 4},
    {"L = 1 never keeps a line that begins with a blank", MakeSettings(1, 3, {"A", "B"}),
     "A x\n  x\nB y\n", {"A x", kSep, "B y"}, 3},
    {"labels filling all of L drop continuation lines", MakeSettings(4, 7, {"PMID", "TITL"}),
     "PMID- 1\n      more\nTITL- t\n", {"PMID- 1", kSep, "TITL- t"}, 3},
    {"a short last label keeps continuation lines", MakeSettings(4, 7, {"PMID", "SO"}),
     "PMID- 1\n      more\nSO  - s\n", {"PMID- 1", "      more", "SO  - s"}, 3},
    {"Ctrl-Z in the middle ends the input", kExample,
     "L1  - a\r\nL2  - b\x1aL3  - c\r\n", {"L1  - a", "L2  - b"}, 2},
    {"NULs are dropped before the lookup", kExample, "L\0" "1  - a\r\n"s, {"L1  - a"}, 1},
    {"lone CR, lone LF and CR LF each end a line", kExample,
     "L1  - a\rL2  - b\nL3  - c\r\nL1  - d", {"L1  - a", "L2  - b", "L3  - c", "L1  - d"}, 4},
};

TEST(CleanUpPassTest, EdgeCases) {
  for (const CleanUpCase& c : kCases) {
    std::vector<std::string> lines = c.work;
    lines.push_back(kEnd);
    std::string expected;
    for (const std::string& line : lines) expected += line + "\r\n";
    for (const Chunking chunking : {Chunking{}, Chunking{1, 2, 3}}) {
      PassRun run;
      CleanUp(c.download, c.settings, run, chunking);
      EXPECT_EQ(run.text, expected) << "case " << c.name;
      EXPECT_EQ(run.counter, c.counter) << "case " << c.name;
      // One value is shown for each line read. The cast holds only for cases short enough that the
      // counter has not wrapped.
      EXPECT_EQ(run.shown.size(), static_cast<std::size_t>(c.counter)) << "case " << c.name;
    }
  }
}

TEST(CleanUpPassTest, KeepsLabelLinesOfEveryLengthAtEveryChunking) {
  // Label lines of 2 to 140 bytes, which the pass copies in blocks when
  // they are short, ended by CR LF, LF and CR in turn, some with a NUL,
  // and now and then a run of other lines.
  std::string download;
  std::vector<std::string> work;
  const char* const ends[] = {"\r\n", "\n", "\r"};
  for (std::size_t size = 2; size <= 140; ++size) {
    std::string line = "L1  - " + std::string(size, static_cast<char>('a' + size % 26));
    // The prefix and letters are always longer than needed, so this cuts the line to exactly size
    // bytes; at size 2 just L1 is left.
    line.resize(size);
    work.push_back(line);
    // Done after the line was stored as expected output, because the NUL must not reach the work
    // file.
    if (size % 7 == 0) line.insert(line.size() / 2, 1, '\0');
    download += line + ends[size % 3];
    if (size % 11 == 0) {
      // Adds two other lines, an empty one and SEARCH, which together give one separator.
      download += "\r\nSEARCH\r\n";
      work.push_back(kSep);
    }
  }
  work.push_back(kEnd);
  std::string expected;
  for (const std::string& line : work) expected += line + "\r\n";
  for (const Chunking chunking : {Chunking{}, Chunking{1, 1, 1}, Chunking{3, 7, 5},
                                  Chunking{64, 64, 64}, Chunking{7, 65, 66}, Chunking{1000, 130, 70},
                                  Chunking{1, 1 << 20, 1}}) {
    PassRun run;
    CleanUp(download, kExample, run, chunking);
    EXPECT_EQ(run.text, expected) << "chunk " << chunking.source_chunk << ", buffers "
                                  << chunking.reader_buffer << " and " << chunking.writer_buffer;
    // Sizes 2 to 140 give 139 label lines, and the 12 multiples of 11 up to 132 add two lines
    // each, 163 in all.
    EXPECT_EQ(run.counter, static_cast<std::int16_t>(139 + 2 * 12));
  }
}

TEST(CleanUpPassTest, CounterWrapsButTheRunOfOtherLinesDoesNot) {
  // 70000 non-label lines: one separator however long the run, and the
  // counter wraps from 32767 to -32768 and again past 0.
  std::string download;
  for (int i = 0; i < 70000; ++i) download += "x\n";
  PassRun run;
  CleanUp(download, kExample, run);
  EXPECT_EQ(run.text, CrLfLines({kSep, kEnd}));
  ASSERT_EQ(run.shown.size(), 70000u);
  // Index i holds the value shown for line i + 1, so the wrap comes between indexes 32766 and
  // 32767.
  EXPECT_EQ(run.shown[32766], 32767);
  EXPECT_EQ(run.shown[32767], -32768);
  EXPECT_EQ(run.shown[32768], -32767);
  EXPECT_EQ(run.counter, 70000 - 65536);
}

TEST(CleanUpPassTest, FullDiskFailsWithErrorSixtyOne) {
  MemorySource source(kExampleDownload);
  TextReader reader(source);
  // The first two kept lines take 31 and 34 bytes with their line ends, so 40 bytes cannot hold
  // the work file.
  MemorySink sink(40);
  LineWriter writer(sink);
  std::int16_t counter = 0;
  try {
    // Nothing here calls Flush, so the pass has to flush the writer itself for the failure to come
    // out of this call.
    CleanUpPass(reader, writer, kExample, counter, {});
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.ErrorNumber, error_number::kDiskFull);
  }
}

}  // namespace
}  // namespace citeweld
