/*
 * Checks pass two, which reads the work file of pass one and writes a line of quoted fields for
 * each record, one field per label. Most inputs are therefore run through CleanUp first, and its
 * text is handed to Convert; ConvertDownload does both in one call. Tests that need their own sink
 * or field vector call ConvertPass directly. The last tests look at PassStats, one object that is
 * given to both passes in turn.
 */
#include "engine/convert_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pass_harness.h"
#include "files/failure.h"

namespace citeweld {
namespace {

// The worked example of pass two: N = 4, L = 4, C = 7, labels L1 to L4.
const std::string kWorkedDownload = CrLfLines({
    "L1  - Title A",   "      continued", "L2  - Author A1", "L2  - Author A2",
    "L3  - Source A",  "L4  - Note A",    "      more note", "",
    "L1  - Title B",   "L2  - Author B1", "L2  - Author B2", "L4  - Note B",
    "L4  - Second note B", "",
    "L1  - Title C",   "L2  - Author C",  "L3  - Source C",  "      source continued", "",
    "L1  - Title D",   "L2  - Author D",  "",
    "L1  - Title E",   "L3  - Source E",  "L4  - Note E",    "",
});

// Record A keeps only its second author, while record B, with no continuation after its title,
// keeps both. Repeats are joined with a semicolon, but with a comma in the last field. Record C is
// closed by the separator after its continuation line, though it has no L4. The separator of
// record D follows a plain L2 line and does not close it: it is joined to the author as one blank,
// and the title of E then replaces that of D.
const std::string kWorkedOutput = CrLfLines({
    R"("Title A continued","Author A2","Source A","Note A more note")",
    R"("Title B","Author B1; Author B2","","Note B, Second note B")",
    R"("Title C","Author C","Source C source continued","")",
    R"("Title E","Author D ","Source E","Note E")",
});

TEST(ConvertPassTest, WorkedExampleGivesItsFourLinesAtEveryChunking) {
  const PassSettings settings = MakeSettings(4, 7, {"L1", "L2", "L3", "L4"});
  for (const Chunking chunking : {Chunking{}, Chunking{1, 1, 1}, Chunking{2, 3, 7},
                                  Chunking{3, 16, 2}, Chunking{7, 5, 64}}) {
    PassRun one;
    CleanUp(kWorkedDownload, settings, one, chunking);
    PassRun two;
    Convert(one.text, settings, two, chunking);
    EXPECT_EQ(two.text, kWorkedOutput) << "chunk " << chunking.source_chunk;
    // Pass two counts the records written, not the lines read.
    EXPECT_EQ(two.counter, 4);
    EXPECT_EQ(two.shown, (std::vector<std::int16_t>{1, 2, 3, 4}));
  }
}

// Only blanks at the front are collapsed. A tab is not a blank, so two blanks before a tab become
// one and the tab stays.
TEST(ConvertPassTest, CollapseLeadingBlanksKeepsOneBlank) {
  struct {
    const char* line;
    const char* collapsed;
  } cases[] = {
      {"", ""},          // empty stays empty
      {" ", " "},        // one blank is kept
      {"  ", " "},       // blanks only become one blank
      {"   ab", " ab"},  // a run becomes one blank
      {" ab", " ab"},    // one leading blank is kept
      {"a  b  ", "a  b  "},  // inner and trailing blanks stay
      // Runs that end inside, at and past a word of eight bytes.
      {"       x", " x"},
      {"        x", " x"},
      {"         x", " x"},
      {"               xyz       ", " xyz       "},
      {"                xyz", " xyz"},
      {"                 xyz", " xyz"},
      {"        ", " "},
      {"         ", " "},
      {"                ", " "},
      {" abcdefgh", " abcdefgh"},
      {"abcdefgh   ", "abcdefgh   "},
      {"  \tabcdefg", " \tabcdefg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CollapseLeadingBlanks(c.line), c.collapsed) << "line '" << c.line << "'";
  }
}

struct ConvertCase {
  const char* name;
  PassSettings settings;
  std::string download;  // through pass one first
  std::vector<std::string> output;
};

// Labels are padded to 4 characters and the text starts at column 7, so the a of "L1  - a" is the
// first character taken.
const PassSettings kThree = MakeSettings(4, 7, {"L1", "L2", "L3"});
const PassSettings kFour = MakeSettings(4, 7, {"L1", "L2", "L3", "L4"});

// A label that comes again or out of order does not start a new record by itself. In the jump-back
// case the labels arrive as L1, L2, L3, L1, L3, L2 and the last label L4 never comes: x replaces a
// in field 0, y is joined to c, and z is joined to b with a blank from the separator after it. Of
// the four fields only the last stays empty, and all of this is one output line.
const ConvertCase kCases[] = {
    {"no line with label 0 gives no output", kThree, "L2  - a\nL3  - b\n", {}},
    {"header lines before the first record are passed over", kThree,
     "SEARCH 1\nL2  - stray\n\nL1  - a\nL2  - b\n", {R"("a","b","")"}},
    {"N = 1 joins a repeated label with a comma", MakeSettings(4, 7, {"L1"}),
     "L1  - a\nL1  - b\n", {R"("a, b")"}},
    {"N = 1 keeps the text when a continuation follows the first line",
     MakeSettings(4, 7, {"L1"}), "L1  - a\n      more\nL1  - b\n", {R"("a")", R"("b")"}},
    {"a label line without text gives an empty field; a repeat then takes its text", kThree,
     "L1  - a\nL2  -\nL2  - b\n", {R"("a","b","")"}},
    {"a skipped label leaves an empty field", kThree, "L1  - a\nL3  - c\n",
     {R"("a","","c")"}},
    {"a repeated first label replaces field 0", MakeSettings(4, 7, {"L1", "L2"}),
     "L1  - a\nL1  - b\nL2  - c\n", {R"("b","c")"}},
    {"the cursor jumps back and joins under itself", kFour,
     "L1  - a\nL2  - b\nL3  - c\nL1  - x\nL3  - y\nL2  - z\n\n", {R"("x","b; z ","c; y","")"}},
    {"a continuation of an empty field 0 is appended to it", kThree,
     "L1  -\n      cont\nL2  - b\n", {R"(" cont","b","")"}},
    {"a data column of 10 still ends the last field at a separator",
     MakeSettings(4, 10, {"L1", "L2"}), "L1  -    a1\nL2  -    b1\n\nL1  -    a2\n",
     {R"("a1","b1")", R"("a2","")"}},
    {"a data column of 11 swallows the rest into the last field",
     MakeSettings(4, 11, {"L1", "L2"}),
     "L1  -     a1\nL2  -     b1\n\nL1  -     a2\n      cont2\nL2  -     b2\n\n",
     {R"("a1","b1 L1  -     a2 cont2, b2 ")"}},
    {"a data column of 28 swallows separators but stops at the sentinel",
     MakeSettings(4, 28, {"L1", "L2"}),
     "L1  - a\nL2  -" + std::string(22, ' ') + "b\n\nL1  - c\n", {R"("","b L1  - c")"}},
    {"of two equal labels the higher index wins", MakeSettings(4, 7, {"L1", "L2", "L2"}),
     "L1  - a\nL2  - b\n\nL1  - c\nL2  - d\nL2  - e\n", {R"("a","","b")", R"("c","","d, e")"}},
    {"equal labels below the last: the higher index, then a jump back",
     MakeSettings(4, 7, {"L1", "L2", "L2", "L3"}), "L1  - a\nL2  - b\nL2  - c\nL3  - d\n",
     {R"("a","","c","d")"}},
    {"quotes and commas pass through unchanged", kThree,
     "L1  - say \"hi\", then\nL2  - \"\n", {R"("say "hi", then",""","")"}},
};

TEST(ConvertPassTest, EdgeCases) {
  for (const ConvertCase& c : kCases) {
    std::string expected;
    for (const std::string& line : c.output) expected += line + "\r\n";
    // Sizes of 1, 2 and 3 bytes put refills and flushes inside the lines.
    for (const Chunking chunking : {Chunking{}, Chunking{1, 2, 3}}) {
      EXPECT_EQ(ConvertDownload(c.download, c.settings, chunking), expected) << "case " << c.name;
    }
  }
}

// Keeps every write it is handed as one piece.
class RecordingSink : public ByteSink {
 public:
  // Storing the calls apart lets a comparison see where the writer flushed, which the joined bytes
  // would not show.
  void Write(const char* data, std::size_t size) override { writes.emplace_back(data, size); }
  std::vector<std::string> writes;
};

TEST(ConvertPassTest, RecordsFlushWhereFieldByFieldWritesWould) {
  // Records of different sizes; each is written into the buffer at once
  // when it fits and piece by piece otherwise, so the sink sees the same
  // writes as from a quote, a field, a quote and a comma at a time.
  const PassSettings settings = MakeSettings(4, 7, {"L1", "L2", "L3"});
  const std::vector<std::vector<std::string>> records = {
      {"a", "bb", "ccc"}, {"", "", ""}, {std::string(40, 'x'), "y", ""},
      {"1", std::string(9, '2'), std::string(17, '3')}, {"q", "r", "s"}};
  std::string download;
  for (const auto& fields : records) {
    // An empty field still gets its label line, so it tests a label without text and not a missing
    // label.
    download += "L1  - " + fields[0] + "\nL2  - " + fields[1] + "\nL3  - " + fields[2] + "\n\n";
  }
  PassRun one;
  CleanUp(download, settings, one);
  // The longest record takes 51 bytes: 41 of text, six quotes, two commas and CR LF. The sizes
  // therefore cover buffers that are too small for it, that just hold it and that have room to
  // spare.
  for (std::size_t buffer = 1; buffer <= 70; ++buffer) {
    RecordingSink expected;
    // Builds the reference with the same buffer size, since the places of the flushes depend on
    // it.
    LineWriter pieces(expected, buffer);
    for (const auto& fields : records) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        pieces.Write("\"");
        pieces.Write(fields[i]);
        pieces.Write(i + 1 < fields.size() ? "\"," : "\"\r\n");
      }
    }
    pieces.Flush();
    // A new source and reader for every size, as the work file has to be read from its start
    // again.
    MemorySource source(one.text);
    TextReader reader(source);
    RecordingSink sink;
    LineWriter writer(sink, buffer);
    std::vector<std::string> fields;
    std::int16_t counter = 0;
    ConvertPass(reader, writer, settings, fields, counter, {});
    EXPECT_EQ(sink.writes, expected.writes) << "buffer " << buffer;
    EXPECT_EQ(counter, 5);
  }
}

TEST(ConvertPassTest, WorkFileWithoutSentinelEndsTheRecordAtItsLastLine) {
  PassRun run;
  // Without a sentinel the record closes on meeting the last line, and d is not joined to c.
  Convert("L1  - a\r\nL3  - c\r\nL3  - d", kThree, run);
  EXPECT_EQ(run.text, "\"a\",\"\",\"c\"\r\n");
}

// Pass two fails; the output holds the records written before the failure.
void ExpectFailure(const std::string& work, const PassSettings& settings, int error_number,
                   const std::string& kept, const char* name) {
  PassRun run;
  try {
    Convert(work, settings, run);
    ADD_FAILURE() << "no failure: " << name;
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.ErrorNumber, error_number) << name;
  }
  // Checked after the catch, so Convert has to leave the finished records in run.text even when it
  // throws.
  EXPECT_EQ(run.text, kept) << name;
}

TEST(ConvertPassTest, FailuresKeepTheRecordsWrittenBefore) {
  // Column 29: the sentinel no longer ends the last field, which reads past
  // the end of the work file. The first record ends by its separator.
  const PassSettings column_29 = MakeSettings(4, 29, {"L1", "L2"});
  // The label, its dash and 23 blanks make 28 characters, which puts the text exactly at column
  // 29.
  const std::string first = "L1  -" + std::string(23, ' ') + "first";
  PassRun one;
  CleanUp(CrLfLines({first, "      more", "", "L1  - b", "L2  - c"}), column_29, one);
  ExpectFailure(one.text, column_29, error_number::kInputPastEnd,
                "\"first more\",\"\"\r\n", "data column 29");

  // The second record grows past the record limit.
  PassSettings limited = MakeSettings(4, 7, {"L1", "L2"});
  // The fields of the first record hold 5 + 4 = 9 characters and stay within 10; those of the
  // second would hold 5 + 6 = 11.
  limited.MaxRecordSize = 10;
  PassRun limited_one;
  CleanUp(CrLfLines({"L1  - 12345", "L2  - 1234", "", "L1  - 12345", "L2  - 123456"}), limited,
          limited_one);
  ExpectFailure(limited_one.text, limited, error_number::kOutOfMemory,
                "\"12345\",\"1234\"\r\n", "record limit");
}

TEST(ConvertPassTest, FullDiskFailsWithErrorSixtyOne) {
  PassRun one;
  CleanUp(kWorkedDownload, kFour, one);
  MemorySource source(one.text);
  TextReader reader(source);
  MemorySink sink(100);
  LineWriter writer(sink);
  std::vector<std::string> fields;
  std::int16_t counter = 0;
  try {
    ConvertPass(reader, writer, kFour, fields, counter, {});
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.ErrorNumber, error_number::kDiskFull);
  }
  // The sink keeps what fits. The first record takes 63 bytes, so the cut at 100 falls inside the
  // second.
  EXPECT_EQ(sink.Data(), kWorkedOutput.substr(0, 100));
}

TEST(ConvertPassTest, FieldValuesAreSizedAndEmptiedAfterEveryRecord) {
  PassRun one;
  CleanUp(kWorkedDownload, kFour, one);
  MemorySource source(one.text);
  TextReader reader(source);
  MemorySink sink;
  LineWriter writer(sink);
  // Starts with the wrong size and old text, so the pass must set up the vector itself or "stale"
  // could get into the first record.
  std::vector<std::string> fields = {"stale"};
  std::int16_t counter = 0;
  // Captured by reference, so the callback sees the fields as they are when the counter is shown:
  // already emptied, though the record has just been counted.
  ConvertPass(reader, writer, kFour, fields, counter, [&fields](std::int16_t) {
    for (const std::string& field : fields) EXPECT_EQ(field, "");
  });
  // One empty string for each of the four labels.
  EXPECT_EQ(fields, std::vector<std::string>(4));
}

TEST(ConvertPassTest, RecordCounterWrapsAt32767) {
  std::string download;
  // Each record ends with its last label, L2, so the 32769 records stay apart, two more than the
  // counter can reach before it wraps.
  for (int i = 0; i < 32769; ++i) download += "L1  - x\nL2  - y\n\n";
  const PassSettings settings = MakeSettings(4, 7, {"L1", "L2"});
  PassRun one;
  CleanUp(download, settings, one);
  PassRun two;
  Convert(one.text, settings, two);
  ASSERT_EQ(two.shown.size(), 32769u);
  EXPECT_EQ(two.shown[32766], 32767);
  EXPECT_EQ(two.shown[32767], -32768);
  // 32769 - 65536 = -32767.
  EXPECT_EQ(two.counter, -32767);
  // Two quoted letters, a comma and CR LF make 9 bytes a record. The full size shows that the wrap
  // of the counter loses no output.
  EXPECT_EQ(two.text.size(), 32769u * 9);
}

}  // namespace
}  // namespace citeweld

namespace citeweld {
namespace {

// The counts both passes keep for an account of the conversion.
TEST(PassStatsTest, WorkedExampleCounts) {
  const PassSettings settings = MakeSettings(4, 7, {"L1", "L2", "L3", "L4"});
  PassStats stats;
  PassRun one;
  // The same stats object goes to both passes in order: the line counts are those of the download,
  // while the record counts need the work file.
  CleanUp(kWorkedDownload, settings, one, {}, kMaxLineLength, &stats);
  PassRun two;
  Convert(one.text, settings, two, {}, kMaxLineLength, &stats);
  EXPECT_EQ(two.text, kWorkedOutput);
  EXPECT_EQ(stats.LinesRead, 26u);
  EXPECT_EQ(stats.LinesKept, 21u);
  // The five blank lines stand apart, so each gives its own separator; with the 21 kept lines they
  // account for all 26 read.
  EXPECT_EQ(stats.SeparatorLines, 5u);
  EXPECT_EQ(stats.StrayContinuationLines, 0u) << "every continuation follows its own label";
  EXPECT_EQ(stats.Records, 4u);
  EXPECT_EQ(stats.MergedRecords, 1u) << "records D and E";
  // Numbers the output records from 1, so the line made of D and E is the fourth.
  EXPECT_EQ(stats.MergedRecordNumbers, std::vector<std::uint64_t>{4});
  // One count per label: record B has no L3 and record C has no L4.
  EXPECT_EQ(stats.EmptyFields, (std::vector<std::uint64_t>{0, 0, 1, 1}));
}

// A line such as "XX  - x" is dropped because XX is not a label, but the indented lines after it
// can still match the blanks in the packed labels and be kept. They then join whichever field came
// before. In the first case x1 and x2 end up behind the a of L1, which gives two stray lines and
// the one tag XX.
TEST(PassStatsTest, StrayContinuationsAndMergesWhereverTheyHappen) {
  struct Case {
    const char* what;
    PassSettings settings;
    std::string download;
    // Kept continuation lines of a left-out tag that were joined to the field of another label.
    std::uint64_t stray;
    // The tags those lines came from; a tag with two stray lines is listed once.
    std::vector<std::string> tags;
    // Output records, counted from 1, in which the first label came more than once.
    std::vector<std::uint64_t> merged;
  } cases[] = {
      {"continuations of a left-out tag join the field before it",
       MakeSettings(4, 7, {"L1", "L2", "L3"}),
       "L1  - a\nXX  - x\n      x1\n      x2\nL2  - b\nL3  - c\n", 2, {"XX"}, {}},
      {"continuations after a complete record are passed over, not joined",
       MakeSettings(4, 7, {"L1", "L2"}),
       "L1  - a\nXX  - x\n      x1\n      x2\nL2  - b\nYY  - y\n      y1\nXX  - x\n      x3\n",
       0, {}, {}},
      {"the continuation belongs to the last left-out line", MakeSettings(4, 7, {"L1", "L2", "L3"}),
       "L1  - a\nXX  - x\nYY  - y\n      y1\nL2  - b\nL3  - c\n", 1, {"YY"}, {}},
      {"inside the last field when a separator does not end it (C of 11 or more)",
       MakeSettings(4, 11, {"L1", "L2"}), "L1  -    a\nL2  -    b\nXX  - x\n      x1\n", 1,
       {"XX"}, {}},
      {"a blank line is not a tag", MakeSettings(4, 7, {"L1", "L2", "L3"}),
       "L1  - a\n\n      z\nL2  - b\nL3  - c\n", 0, {}, {}},
      {"a kept line of 12 blanks reads like a separator and keeps the tag",
       MakeSettings(4, 7, {"L1", "L2", "L3"}),
       "L1  - a\nXX  - x\n            \n      z\nL2  - b\nL3  - c\n", 1, {"XX"}, {}},
      {"after a kept line of 12 blanks that continues a listed tag, nothing is stray",
       MakeSettings(4, 7, {"L1", "L2", "L3"}),
       "L1  - a\n            \n      z\nL2  - b\nL3  - c\n", 0, {}, {}},
      {"a repeated first label straight after the first", MakeSettings(4, 7, {"L1", "L2", "L3"}),
       "L1  - a\nL1  - b\nL2  - c\nL3  - d\n", 0, {}, {1}},
      {"the first label inside the last field (C of 11 or more)",
       MakeSettings(4, 11, {"L1", "L2"}), "L1  -    a\nL2  -    b\n\nL1  -    c\nL2  -    d\n", 0,
       {}, {1}},
      {"one label: its repeats are joins, not merges", MakeSettings(4, 7, {"L1"}),
       "L1  - a\nL1  - b\n\nL1  - c\n", 0, {}, {}},
  };
  for (const Case& c : cases) {
    PassStats stats;
    PassRun one;
    CleanUp(c.download, c.settings, one, {}, kMaxLineLength, &stats);
    PassRun two;
    Convert(one.text, c.settings, two, {}, kMaxLineLength, &stats);
    EXPECT_EQ(stats.StrayContinuationLines, c.stray) << c.what;
    EXPECT_EQ(stats.StrayContinuationTags, c.tags) << c.what;
    // The output text is added to the message, as the merged numbers refer to its lines.
    EXPECT_EQ(stats.MergedRecordNumbers, c.merged) << c.what << "\n" << two.text;
  }
}

}  // namespace
}  // namespace citeweld
