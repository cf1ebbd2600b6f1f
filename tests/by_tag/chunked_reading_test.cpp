// The reading by tag in chunks side by side: the same bytes and the same
// counts as the reading in one piece, however small the chunks and however
// the records, line ends, Ctrl-Z, byte-order mark and NUL bytes fall.
#include "by_tag/chunked_reading.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "by_tag/record_writers.h"
#include "by_tag/tag_reader.h"
#include "engine/byte_order_mark.h"
#include "files/byte_stream.h"
#include "files/failure.h"

namespace citeweld {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Chunk sizes that put a boundary at every byte of a short download, and
// some larger ones.
const std::vector<std::uint64_t> kEveryByte = {1, 2, 3, 5, 8, 13, 21, 34, 64, 100, 4096, 1 << 20};

// The numbers are the label length and the column, counted from 1, where data begins. In "PMID- 1"
// the label fills columns 1 to 4, the dash stands in column 5 and the data starts in column 7.
TagLayout Medline() { return {TagLayout::Kind::kDash, 4, 7, "PMID", ""}; }
// Here a record has a closing line too: what stands between an ER line and the next TY line is
// outside every record, which is what the lines_outside count is compared on.
TagLayout Ris() { return {TagLayout::Kind::kDash, 4, 7, "TY", "ER"}; }
// No dash in this layout: in "PT J" the label fills columns 1 and 2 and the data starts in column
// 4, so a further value is a line indented by three spaces.
TagLayout WebOfScience() { return {TagLayout::Kind::kBlank, 2, 4, "PT", "ER"}; }

// What a reading wrote and counted.
struct Written {
  std::string bytes;
  TagReadingCounts counts;
  WrittenCounts written;
};

// Both ways of reading get their writer here, so a difference in the bytes can only come from the
// reading and not from the writer's settings.
std::unique_ptr<RecordWriter> MakeWriter(ByteSink& sink, const std::vector<std::string>& tags,
                                         bool json) {
  if (json) {
    // Every field is a list, which keeps the values apart in the output: a value split or merged
    // at a chunk boundary shows even where a joined string might look the same.
    const std::vector<bool> lists(tags.size(), true);
    return std::make_unique<JsonLinesWriter>(sink, tags, lists, "; ");
  }
  return std::make_unique<CsvWriter>(sink, tags, "; ", true);
}

// Several downloads into one output, each read in one piece, as the
// program reads standard input.
Written InOnePiece(const std::vector<std::string>& downloads, const TagLayout& layout,
                   const std::vector<std::string>& tags, bool json = false) {
  // One writer serves all the downloads, so there is one CSV header and the row counts run on,
  // while each download gets a reader of its own and no record can continue from one download into
  // the next.
  MemorySink sink;
  const std::unique_ptr<RecordWriter> writer = MakeWriter(sink, tags, json);
  Written w;
  for (const std::string& text : downloads) {
    MemorySource source(text, 100);  // short reads: lines span refills
    DownloadText lines(source);
    TagReader reader(lines.reader(), layout, tags);
    TaggedRecord record;
    while (reader.Next(record)) writer->Write(record);
    // Taken once Next has returned false, so that the counts cover the download to its end,
    // including lines after the last record.
    AddCounts(w.counts, reader.Counts());
  }
  // The writer buffers its output: without the flush the sink would lack the last bytes, and the
  // comparison would be of incomplete outputs.
  writer->Flush();
  w.bytes = sink.Data();
  w.written = writer->Counts();
  return w;
}

// The same, each download read in chunks.
Written InChunks(const std::vector<std::string>& downloads, const TagLayout& layout,
                 const std::vector<std::string>& tags, const ChunkPlan& plan, bool json = false) {
  MemorySink sink;
  const std::unique_ptr<RecordWriter> writer = MakeWriter(sink, tags, json);
  Written w;
  for (const std::string& text : downloads) {
    const MemoryRanges ranges(text);
    // The returned counts are of this download alone and have to be added up; the writer keeps its
    // own counts over all of them.
    AddCounts(w.counts, ReadInChunks(ranges, 0, text.size(), layout, tags, *writer, plan));
  }
  writer->Flush();
  w.bytes = sink.Data();
  w.written = writer->Counts();
  return w;
}

// Every count the account shows, and the bytes.
void ExpectSame(const Written& chunked, const Written& whole, const std::string& what) {
  // Compared as a bool so that a failure prints both outputs as they are, line by line, instead of
  // as escaped strings.
  EXPECT_TRUE(chunked.bytes == whole.bytes) << what << ":\n" << chunked.bytes << "\n--- not ---\n"
                                            << whole.bytes;
  const TagReadingCounts& c = chunked.counts;
  const TagReadingCounts& o = whole.counts;
  EXPECT_EQ(c.lines, o.lines) << what;
  EXPECT_EQ(c.records, o.records) << what;
  EXPECT_EQ(c.lines_outside, o.lines_outside) << what;
  EXPECT_EQ(c.dropped_after_blank, o.dropped_after_blank) << what;
  EXPECT_EQ(c.left_out, o.left_out) << what;
  EXPECT_EQ(c.left_out_further, o.left_out_further) << what;
  const WrittenCounts& cw = chunked.written;
  const WrittenCounts& ow = whole.written;
  EXPECT_EQ(cw.records, ow.records) << what;
  EXPECT_EQ(cw.without_value, ow.without_value) << what;
  EXPECT_EQ(cw.long_cells, ow.long_cells) << what;
  // Unlike the sums around it this is a position: a row number found within a chunk is right only
  // once the rows of all earlier chunks are added to it.
  EXPECT_EQ(cw.first_long_row, ow.first_long_row) << what;
  EXPECT_EQ(cw.replaced_bytes, ow.replaced_bytes) << what;
}

// Chunks of each size, on several threads and on one.
void ExpectSameInChunks(const std::vector<std::string>& downloads, const TagLayout& layout,
                        const std::vector<std::string>& tags, const std::string& what,
                        bool json = false, const std::vector<std::uint64_t>& sizes = kEveryByte) {
  // The reading in one piece is the yardstick and does not depend on the plan, so it is made once;
  // the default sizes then compare 24 readings with it (12 sizes, each on 1 and on 4 threads).
  const Written whole = InOnePiece(downloads, layout, tags, json);
  for (const std::uint64_t size : sizes) {
    for (const std::size_t threads : {1, 4}) {
      ChunkPlan plan;
      plan.chunk_size = size;
      plan.threads = threads;
      ExpectSame(InChunks(downloads, layout, tags, plan, json), whole,
                 what + ", chunks of " + std::to_string(size) + " on " +
                     std::to_string(threads) + " threads");
    }
  }
}

TEST(ChunkedReadingTest, MadeUpDownloadsReadAsInOnePiece) {
  // About 1,800 bytes in 61 lines, so chunks of 100 bytes put some 18 boundaries inside one value.
  // The six spaces bring each further line to the data column, 7.
  const std::string long_abstract = [] {
    std::string text = "AB  - start";
    for (int i = 0; i < 60; ++i) text += "\n      line " + std::to_string(i) + " of the abstract";
    return text + "\n";
  }();
  // clang-format off
  struct Case {
    const char* what;
    TagLayout layout;
    std::vector<std::string> tags;
    // A std::string because one text holds NUL bytes: its literal has the s suffix, which keeps
    // the full length. Where a hex escape is followed by a letter that is also a hex digit, the
    // literal is split in two, as in "\x1a" "after"; joined, the escape would swallow the "af".
    std::string text;
  } cases[] = {
      {"a header, records without an end tag, page headers after blank lines", Medline(),
       {"PMID", "TI", "AU"},
       "SEARCH 1 OF 1\nTI  - stray\n\nPMID- 1\nTI  - A title\n      wrapped\nAB  - left out\n\n"
       "   Page 2\nAU  - X\nPMID- 2\nTI  - B\n\nPMID- 3\nAU  - Y\nAU  - Z\n"},
      {"records an end tag closes, junk between them", Ris(), {"TY", "TI", "AB"},
       "TY  - JOUR\nTI  - One\nAB  - First\n\nsecond paragraph\nER  - \nPage 1 of 2\n\n"
       "TY  - BOOK\nTI  - Two\nER  -\njunk\nTY  - JOUR\nTI  - Three\n"},
      {"CR, CR LF and LF mixed", Medline(), {"PMID", "TI"},
       "PMID- 1\rTI  - A\r\n      b\nPMID- 2\r\nTI  - C\r\rPMID- 3\nTI  - D\r"},
      {"a Ctrl-Z in the middle ends the text", Medline(), {"PMID", "TI"},
       "PMID- 1\nTI  - A\nPMID- 2\nTI  - B\x1a" "after\nPMID- 3\nTI  - C\nPMID- 4\nTI  - D\n"},
      {"a Ctrl-Z at a line's start", Ris(), {"TI"},
       "TY  - JOUR\nTI  - A\nER  - \n\x1aTY  - JOUR\nTI  - B\nER  - \n"},
      {"a byte-order mark", Medline(), {"PMID", "TI"},
       "\xEF\xBB\xBFPMID- 1\nTI  - A\nPMID- 2\nTI  - B\n"},
      {"a byte-order mark's bytes later are text", Medline(), {"PMID", "TI"},
       "PMID- 1\nTI  - \xEF\xBB\xBF" "A\nPMID- 2\nTI  - B\n"},
      {"NUL bytes, one inside an opening tag", Medline(), {"PMID", "TI"},
       "PMID- 1\nTI  - A\0b\nPM\0ID- 2\nTI\0  - C\n\0\nPMID- 3\n"s},
      {"a record longer than many chunks", Medline(), {"PMID", "AB"},
       "PMID- 1\n" + long_abstract + "PMID- 2\n" + long_abstract + long_abstract + "PMID- 3\n"},
      {"no opening line at all", Medline(), {"PMID", "TI"},
       "TI  - A\nAU  - B\n\nsome text\nTI  - C\n"},
      {"nothing but the opening lines", Medline(), {"PMID"},
       "PMID- 1\nPMID- 2\nPMID-\nPMID- 4"},
      {"the blank layout, one value per line", WebOfScience(), {"PT", "AU", "TI"},
       "FN Thomson Reuters\nVR 1.0\nPT J\nAU Marsh, A\n   Okafor, B\nTI A title\n   wrapped\nER\n\n"
       "PT J\nAU One, A\nER\nEF\n"},
      {"an empty download", Medline(), {"PMID"}, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    ExpectSameInChunks({c.text}, c.layout, c.tags, c.what);
    ExpectSameInChunks({c.text}, c.layout, c.tags, std::string(c.what) + ", JSON Lines", true);
  }
}

TEST(ChunkedReadingTest, SeveralDownloadsGoIntoOneOutput) {
  // AB is left out in the first and the third download and FAU in the second, so the account has
  // to merge a tag met again later. The \xFF in the third is not valid UTF-8, which puts the
  // writer's repair of text on the path as well.
  ExpectSameInChunks({"PMID- 1\nTI  - A\nAB  - x\n", "PMID- 2\nAU  - B\nFAU - y\n",
                         "PMID- 3\nTI  - \xFF" "C\nAB  - z\n"},
                        Medline(), {"PMID", "TI", "AU"}, "three downloads", true);
}

TEST(ChunkedReadingTest, ACtrlZEndsTheTextForEveryLaterChunk) {
  // Pages of records before and after it, so that later chunks begin past it.
  std::string text;
  for (int i = 0; i < 600; ++i) {
    text += "PMID- " + std::to_string(i) + "\nTI  - Title " + std::to_string(i) + "\n";
    // The Ctrl-Z falls at byte 7615 of about 15,400. With chunks of 5000 bytes the second one
    // holds it and the third, from byte 10000, begins past it, so what that chunk reads must not
    // reach the output.
    if (i == 300) text += "AB  - cut\x1a here\n";
  }
  ExpectSameInChunks({text}, Medline(), {"PMID", "TI", "AB"}, "a Ctrl-Z", false,
                     {100, 1000, 4096, 5000, 1 << 20});
}

TEST(ChunkedReadingTest, CountsThatAddUpAcrossChunks) {
  // Long cells in later chunks: the row of the first is counted over all
  // the chunks.
  std::string long_cell;
  for (int i = 0; i < 100; ++i) long_cell += "PMID- " + std::to_string(i) + "\nTI  - A\n";
  // The first long cell belongs to the 101st record, which starts at byte 1690: in chunks of 500
  // bytes that is the fourth chunk. The second long cell must not replace the first as the row
  // reported.
  long_cell += "PMID- 100\nTI  - " + std::string(40000, 'x') + "\nPMID- 101\nTI  - " +
               std::string(40000, 'y') + "\n";
  ExpectSameInChunks({long_cell}, Medline(), {"PMID", "TI"}, "long cells", false,
                     {500, 4096, 30000, 1 << 20});
  // More tags left out than are told apart, each chunk meeting fewer.
  std::string many;
  for (int r = 0; r < 40; ++r) {
    many += "PMID- " + std::to_string(r) + "\n";
    // Appended in turn: GCC 12 at -O3 warns falsely (-Wrestrict) on "X" + a
    // temporary string.
    for (int t = 0; t < 30; ++t) {
      // The number never repeats over the loops: record 0 has X1000 to X1029, record 1 X1030 to
      // X1059, and so on to X2199, which makes 1200 different tags.
      many.append("X").append(std::to_string(1000 + r * 30 + t)).append("- v\n");
    }
    // In one piece X1000 is the first tag left out, but a chunk that begins after record 0 meets
    // it only behind a record's own tags. Merging the chunks' tables must still count it where the
    // whole reading does.
    many += "X1000- again\n";
  }
  // The labels are five characters long here, as in "X1000- v", where the data starts in column 8.
  const TagLayout wide{TagLayout::Kind::kDash, 5, 8, "PMID", ""};
  const Written whole = InOnePiece({many}, wide, {"PMID"});
  // Shows that the download really has more tags than the table takes; otherwise the comparisons
  // below would pass without touching that case.
  ASSERT_GT(whole.counts.left_out_further, 0u);
  // A record takes about 290 bytes, so these chunks are shorter than one record, about three
  // records long and about seventeen.
  for (const std::uint64_t size : {200, 1000, 5000}) {
    ChunkPlan plan;
    plan.chunk_size = size;
    ExpectSame(InChunks({many}, wide, {"PMID"}, plan), whole,
               "tags past the table, chunks of " + std::to_string(size));
  }
}

TEST(ChunkedReadingTest, LongLinesWhereverTheyStand) {
  // Lines of many chunks: chunks that begin inside one pass over it no
  // further than their own end; the chunk of its record reads it whole.
  const std::string line(20000, 'x');
  std::string before;
  for (int i = 0; i < 30; ++i) before += "TY  - JOUR\nTI  - Title " + std::to_string(i) + "\nER  - \n";
  const std::string after = before;
  // clang-format off
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"an abstract", before + "TY  - JOUR\nAB  - " + line + "\nER  - \n" + after},
      {"an abstract in the first record", "TY  - JOUR\nAB  - " + line + "\nER  - \n" + after},
      {"an opening line", before + "TY  - " + line + "\nTI  - Long\nER  - \n" + after},
      {"an untagged line", before + "TY  - JOUR\nAB  - a\n" + line + "\nER  - \n" + after},
      {"outside every record", line + "\n" + before + line + "\n" + after},
      {"the last line, without a line end", before + "TY  - JOUR\nAB  - " + line},
      {"with NUL bytes", before + "TY  - JOUR\nAB  - a\0" + line + "\0\nER  - \n" + after},
      {"ended by CR", before + "TY  - JOUR\rAB  - " + line + "\rER  - \r" + after},
      {"a Ctrl-Z inside it", before + "TY  - JOUR\nAB  - " + line + "\x1a" + line + "\n" + after},
      {"two in a row", before + "TY  - JOUR\nAB  - " + line + "\nN1  - " + line + "\nER  - \n" + after},
  };
  // clang-format on
  // Chunks that begin just before the long line's record, at it and just
  // after it, and others.
  const std::uint64_t at = before.size();
  for (const Case& c : cases) {
    // The long line's record starts at byte 980 where the 30 short records come first. Chunks of
    // 977 bytes then put a boundary in the ER line before it, 980 exactly on its TY, 983 inside
    // that tag's padding and 989 on the last letter of JOUR. For the texts that start otherwise
    // these are just further sizes.
    ExpectSameInChunks({c.text}, Ris(), {"TY", "TI", "AB"}, c.what, false,
                       {100, 1000, 4096, 5000, at - 3, at, at + 3, at + 9, 1 << 20});
  }
}

TEST(ChunkedReadingTest, ALineOverTheLimitFailsWithItsLineInTheDownload) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "PMID- " + std::to_string(i) + "\nTI  - Title\n";
  text += "AB  - " + std::string(5000, 'x') + "\nPMID- 200\n";
  for (const std::uint64_t size : {64, 1000, 4096, 1 << 20}) {
    for (const std::size_t threads : {1, 4}) {
      ChunkPlan plan;
      plan.chunk_size = size;
      plan.threads = threads;
      // The AB line has 5006 bytes and passes this limit; every other line is far below it.
      plan.max_line_length = 4000;
      MemorySink sink;
      CsvWriter writer(sink, {"PMID", "AB"}, "; ", true);
      const MemoryRanges ranges(text);
      try {
        ReadInChunks(ranges, 0, text.size(), Medline(), {"PMID", "AB"}, writer, plan);
        // Reached only if nothing was thrown; without it a reading that accepts the line would
        // pass the test.
        ADD_FAILURE() << "no failure, chunks of " << size;
      } catch (const Failure& failure) {
        // Other failures are Failures too, so the kind of limit is checked as well as the line and
        // the bytes.
        EXPECT_EQ(failure.Limit, PassedLimit::kLine) << "chunks of " << size;
        EXPECT_EQ(failure.Line, 401u) << "chunks of " << size << " on " << threads << " threads";
        EXPECT_EQ(failure.LimitBytes, 4000u);
      }
    }
  }
}

// The samples' directory: CITEWELD_SAMPLES_DIR in the environment, else the
// repository's.
fs::path SamplesDir() {
  const char* dir = std::getenv("CITEWELD_SAMPLES_DIR");
  // An empty variable counts as unset. The name in quotes above is the environment variable; the
  // one here is a macro set by the build.
  return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path(CITEWELD_SAMPLES_DIR);
}

TEST(ChunkedReadingTest, EverySampleReadsAsInOnePiece) {
  int read = 0;
  for (const auto& entry : fs::directory_iterator(SamplesDir())) {
    const std::string name = entry.path().filename().string();
    TagLayout layout;
    std::vector<std::string> tags;
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    // The prefix alone chooses the layout and the tags.
    if (name.rfind("medline-", 0) == 0) {
      layout = Medline();
      tags = {"PMID", "TI", "AU", "AB", "MH"};
    } else if (name.rfind("ris-", 0) == 0) {
      layout = Ris();
      tags = {"TY", "TI", "AU", "AB", "PY"};
    } else if (name.rfind("wos-", 0) == 0) {
      layout = WebOfScience();
      tags = {"UT", "TI", "AU", "CR", "AB"};
    } else {
      // Files with any other prefix are passed over and not counted in `read`.
      continue;
    }
    // Binary, so that CR LF line ends and a Ctrl-Z reach the reader unchanged on every platform.
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const Written whole = InOnePiece({text}, layout, tags);
    // Two readings that both find no record would agree, so a sample that does not fit its layout
    // has to fail here.
    EXPECT_GT(whole.written.records, 0u) << name;
    for (const std::uint64_t size : {64, 1000, 4096}) {
      ChunkPlan plan;
      plan.chunk_size = size;
      ExpectSame(InChunks({text}, layout, tags, plan), whole,
                 name + ", chunks of " + std::to_string(size));
    }
    ++read;
  }
  // Guards against a directory with few or no matching samples, where the loop would otherwise
  // pass without comparing anything.
  EXPECT_GE(read, 7);
}

}  // namespace
}  // namespace citeweld
