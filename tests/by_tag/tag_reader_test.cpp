// The reading by tag: each rule's edge on made-up downloads, and the CSV
// and JSON Lines it writes.
#include "by_tag/tag_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "by_tag/record_writers.h"
#include "engine/text_reader.h"
#include "files/byte_stream.h"
#include "files/failure.h"

namespace citeweld {
namespace {

// Columns count from 1: the tag takes columns 1 to 4 and the text begins in column 7, as in "PMID-
// 1", where the dash is in column 5. The last string is the end tag; it is empty here, so a blank
// line ends a value.
TagLayout Medline() { return {TagLayout::Kind::kDash, 4, 7, "PMID", ""}; }
// The same columns as Medline, but ER closes a record, so a blank line inside one leaves the value
// open.
TagLayout Ris() { return {TagLayout::Kind::kDash, 4, 7, "TY", "ER"}; }
// No dash: in "PT J" the tag takes columns 1 and 2 and the text begins in column 4. Continuation
// lines of AU are values of their own, those of TI are joined into one.
TagLayout WebOfScience() { return {TagLayout::Kind::kBlank, 2, 4, "PT", "ER"}; }
// Names %0 as the opening tag, yet the refer case below expects a record that begins with %T to be
// read as well.
TagLayout Refer() { return {TagLayout::Kind::kRefer, 2, 4, "%0", ""}; }

struct Read {
  std::vector<std::vector<std::string>> rows;  // per record, per tag: the values joined by "; "
  TagReadingCounts counts;
};

// Reads every record of `text` into rows with one cell per listed tag. `chunk` sets how the source
// cuts up the bytes and must not change the result.
Read ReadAll(std::string_view text, const TagLayout& layout, const std::vector<std::string>& tags,
             std::size_t chunk = static_cast<std::size_t>(-1)) {
  MemorySource source(text, chunk);
  TextReader lines(source, 64);  // a small buffer: lines span refills
  TagReader reader(lines, layout, tags);
  Read read;
  TaggedRecord record;
  while (reader.Next(record)) {
    // Sized by the tags and not by the values found, so a tag without a value leaves an empty cell
    // and the columns stay aligned.
    std::vector<std::string> row(tags.size());
    for (const TaggedRecord::Value& value : record.values) {
      // `field` is the value's index in `tags`, so the cell follows the order of that list
      // whatever the order in the download.
      std::string& cell = row[value.field];
      cell += (cell.empty() ? "" : "; ") + std::string(record.Text(value));
    }
    read.rows.push_back(row);
  }
  // Taken only after Next has returned false, so that lines after the last record, such as a
  // closing EF, are counted too.
  read.counts = reader.Counts();
  return read;
}

// Each case is a small download with the rows it must give. Where a line must not be taken as a
// tag line, its would-be tag is often listed too, so that its empty cell shows no value was made
// of it.
TEST(TagReaderTest, EachRuleOnAMadeUpDownload) {
  using Rows = std::vector<std::vector<std::string>>;
  // clang-format off
  struct Case {
    const char* rule;
    TagLayout layout;
    // Sets the order of the expected cells: the second refer record has %T before %0, yet its row
    // is Book, empty, Second.
    std::vector<std::string> tags;
    std::string text;
    Rows rows;
  } cases[] = {
      {"a title wrapped over three lines", Medline(), {"PMID", "TI"},
       "PMID- 1\nTI  - Tidal rhythms\n      in the feeding\n      of crabs.\n", {{"1", "Tidal rhythms in the feeding of crabs."}}},
      {"an abstract wrapped without indent", Ris(), {"TI", "AB"},
       "TY  - JOUR\nTI  - T\nAB  - First part\nsecond part\n  third part  \nER  - \n", {{"T", "First part second part third part"}}},
      {"a tag repeated after other tags adds a value", Medline(), {"AU"},
       "PMID- 1\nAU  - Marsh A\nFAU - Marsh, Anne\nAU  - Okafor BC\n", {{"Marsh A; Okafor BC"}}},
      {"the dash one column early is still a tag line", Medline(), {"GN"},
       "PMID- 1\nGN - KIE: Article\n", {{"KIE: Article"}}},
      {"the dash too late is not", Medline(), {"TI"},
       "PMID- 1\nTI  - A\nXX    - b\n", {{"A XX    - b"}}},
      {"nor a dash one column late, in column 6 with data from column 7", Medline(), {"TI", "NS"},
       "PMID- 1\nTI  - Tests were\nNS   - not significant\n", {{"Tests were NS   - not significant", ""}}},
      {"capitals and a dash without a blank after it begin no tag line", Ris(), {"TI", "HIV"},
       "TY  - JOUR\nTI  - Antiretroviral therapy for\nHIV-1 infection in adults.\nER  - \n",
       {{"Antiretroviral therapy for HIV-1 infection in adults.", ""}}},
      {"a line of only a tab is blank: it ends a value where no end tag closes the record", Medline(),
       {"TI", "AU"}, "PMID- 1\nTI  - A\n\t\n   Page 2 header\nAU  - B\n", {{"A", "B"}}},
      {"a last record without an end tag is still written", Ris(), {"TI"},
       "TY  - JOUR\nTI  - One\nER  -\n\nTY  - JOUR\nTI  - Two\n", {{"One"}, {"Two"}}},
      {"a header before the first record is passed over", Medline(), {"PMID", "TI"},
       "SEARCH 1 OF 1\nTI  - stray\n\nPMID- 1\nTI  - A\n", {{"1", "A"}}},
      {"lines after an end tag are outside records", Ris(), {"TI"},
       "TY  - JOUR\nTI  - A\nER  - \nPage 1 of 2\n\nTY  - JOUR\nTI  - B\nER  - \n", {{"A"}, {"B"}}},
      {"a blank line ends a value where no end tag closes the record", Medline(), {"TI", "AU"},
       "PMID- 1\nTI  - A\n\n   Page 2 header\nAU  - B\n", {{"A", "B"}}},
      {"a blank line does not end a value in a record an end tag closes", Ris(), {"AB"},
       "TY  - JOUR\nAB  - First paragraph.\n \nSecond paragraph.\nER  - \n", {{"First paragraph. Second paragraph."}}},
      {"values of tags not listed go with their continuation lines", Medline(), {"TI", "AU"},
       "PMID- 1\nTI  - A\nAB  - left\n      out\nAU  - B\n", {{"A", "B"}}},
      {"a tag line without text holds no value", Ris(), {"T2", "JO"},
       "TY  - JOUR\nT2  - \nJO  - Journal\nER  - \n", {{"", "Journal"}}},
      {"authors one per line in the blank layout", WebOfScience(), {"AU", "TI"},
       "FN Export\nVR 1.0\nPT J\nAU Owen-Smith, J\n   Powell, WW\nTI Knowledge networks\n   as channels\nER\n\nEF\n",
       {{"Owen-Smith, J; Powell, WW", "Knowledge networks as channels"}}},
      {"the opening tag begins a record even without a blank line", Ris(), {"TY", "TI"},
       "TY  - JOUR\nTI  - A\nER  - \nTY  - BOOK\nTI  - B\nER  - \n", {{"JOUR", "A"}, {"BOOK", "B"}}},
      {"no record without the opening tag", Medline(), {"TI"},
       "TI  - A\nAU  - B\n", {}},
      {"refer: records from a tag line to a blank line, whatever tag begins them", Refer(), {"%0", "%A", "%T"},
       "%0 Journal Article\n%A Marsh, Anne\n%A Okafor, Ben\n%T Tidal rhythms\nin crabs\n\n\n%T Second\n%0 Book\n\nstray text\n",
       {{"Journal Article", "Marsh, Anne; Okafor, Ben", "Tidal rhythms in crabs"}, {"Book", "", "Second"}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Small chunks make tags, line ends and blank lines fall across reads; the last size is the
    // largest possible. All three must give the same rows.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, static_cast<std::size_t>(-1)}) {
      const Read read = ReadAll(c.text, c.layout, c.tags, chunk);
      EXPECT_EQ(read.rows, c.rows) << c.rule << ", chunk " << chunk;
    }
  }
}

TEST(TagReaderTest, CountsWhatItPassesOver) {
  const Read header = ReadAll("FN Export\nVR 1.0\nPT J\nTI A\nER\n\nEF\n", WebOfScience(), {"TI"});
  EXPECT_EQ(header.counts.records, 1u);
  EXPECT_EQ(header.counts.lines_outside, 3u) << "FN, VR and EF";
  // Seven lines: FN, VR, PT, TI, ER, the blank one and EF. The blank line counts here but not
  // among the three outside records.
  EXPECT_EQ(header.counts.lines, 7u);

  const Read medline =
      ReadAll("PMID- 1\nTI  - A\n\nPage 2\nMH  - x\nMH  - y\n      more\nER  -\n", Medline(), {"TI"});
  EXPECT_EQ(medline.counts.dropped_after_blank, 1u) << "the page header";
  // PMID, MH and ER, in the order they first appear: a tag that opens records is still left out
  // when it is not listed, and ER is an ordinary tag in a layout without an end tag.
  ASSERT_EQ(medline.counts.left_out.size(), 3u);
  // The indented line "more" continues the second MH value, so the count is 2 and not 3.
  EXPECT_EQ(medline.counts.left_out[1], (std::pair<std::string, std::uint64_t>{"MH", 2}));
  EXPECT_EQ(medline.counts.left_out[2], (std::pair<std::string, std::uint64_t>{"ER", 0}))
      << "a tag line without text is no value";

  const Read authors = ReadAll("PT J\nAU A\n   B\n   C\nER\n", WebOfScience(), {"PT"});
  ASSERT_EQ(authors.counts.left_out.size(), 2u);
  // Unlike MH above, AU in the blank layout has a value on each line, so A, B and C make 3.
  EXPECT_EQ(authors.counts.left_out[0], (std::pair<std::string, std::uint64_t>{"AU", 3}))
      << "one value per line, also when left out";
}

// One record with these values, read from a made-up RIS download.
std::string Write(bool json, const std::string& text, const std::vector<std::string>& tags,
                  WrittenCounts* counts = nullptr, TextEncoding encoding = TextEncoding::kGuess) {
  // The source, the reader and the sink are local and outlive the writer's work; only the finished
  // text is returned.
  MemorySource source(text);
  TextReader lines(source);
  TagReader reader(lines, Ris(), tags);
  MemorySink sink;
  std::unique_ptr<RecordWriter> writer;
  if (json) {
    // The flags go by position: the first tag is written as a string and the second as a list, so
    // JSON calls pass two tags, here TI and AU.
    writer = std::make_unique<JsonLinesWriter>(sink, tags, std::vector<bool>{false, true}, "; ");
  } else {
    writer = std::make_unique<CsvWriter>(sink, tags, "; ", true);
  }
  // Set before the first Write, so that all records are read under the same encoding.
  writer->SetEncoding(encoding);
  TaggedRecord record;
  while (reader.Next(record)) writer->Write(record);
  // Must come before the sink's data is taken, so that no text still held by the writer is missing
  // from the result.
  writer->Flush();
  if (counts != nullptr) *counts = writer->Counts();
  return sink.Data();
}

// A line or a record past its limit names the limit and the line in the
// reading: the line itself, or the record's first.
TEST(TagReaderTest, ALimitPassedNamesItsLine) {
  const std::string text = "PMID- 1\nTI  - short\nPMID- 2\nTI  - a value\n      that goes on\n"
                           "AB  - " + std::string(40, 'x') + "\n";
  struct Case {
    const char* what;
    // One limit is tight and the other is 1000, so only the limit under test can be passed.
    std::size_t line_limit, record_limit;
    PassedLimit limit;
    std::uint64_t line;
  } cases[] = {
      {"a line", 30, 1000, PassedLimit::kLine, 6},
      {"a record", 1000, 20, PassedLimit::kRecord, 3},
  };
  for (const Case& c : cases) {
    MemorySource source(text, 7);
    TextReader lines(source, 16, c.line_limit);
    TagReader reader(lines, Medline(), {"PMID", "TI", "AB"});
    reader.LimitRecordSize(c.record_limit);
    TaggedRecord record;
    try {
      while (reader.Next(record)) {
      }
      // Reached only when nothing was thrown; without it a reader that ignored its limits would
      // pass.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& failure) {
      // Both limits give the same error number, so it is `Limit` that tells them apart.
      EXPECT_EQ(failure.ErrorNumber, error_number::kOutOfMemory) << c.what;
      EXPECT_EQ(failure.Limit, c.limit) << c.what;
      // For the record this is 3, where it begins, although "PMID- 2" alone is far too short to
      // pass a limit of 20.
      EXPECT_EQ(failure.Line, c.line) << c.what;
    }
  }
}

TEST(RecordWritersTest, CsvDoublesInnerQuotesAndEndsRowsWithCrLf) {
  const std::string text =
      "TY  - JOUR\nTI  - Counting bats \"in the wild\", again\nAU  - A, B\nAU  - C\nER  - \n"
      "TY  - JOUR\nER  - \n";
  // The comma in "A, B" needs no change inside quotes, and the record without values still gets a
  // row of two empty cells.
  EXPECT_EQ(Write(false, text, {"TI", "AU"}),
            "\"TI\",\"AU\"\r\n"
            "\"Counting bats \"\"in the wild\"\", again\",\"A, B; C\"\r\n"
            "\"\",\"\"\r\n");
  WrittenCounts counts;
  Write(false, text, {"TI", "AU"}, &counts);
  EXPECT_EQ(counts.records, 2u);
  // One figure per column: the second record has neither TI nor AU, so each is 1.
  EXPECT_EQ(counts.without_value, (std::vector<std::uint64_t>{1, 1}));
}

TEST(RecordWritersTest, JsonLinesAreValidWhateverTheBytes) {
  const std::string text =
      "TY  - JOUR\nTI  - A \"quoted\\\" \x01 title \xC3\xA9 \xFF\xC3\nAU  - X\nAU  - Y\nER  - \n";
  // Valid UTF-8 stays; the bytes that are not are read as Windows-1252.
  WrittenCounts counts;
  EXPECT_EQ(Write(true, text, {"TI", "AU"}, &counts),
            "{\"TI\": \"A \\\"quoted\\\\\\\" \\u0001 title \xC3\xA9 \xC3\xBF\xC3\x83\", "
            "\"AU\": [\"X\", \"Y\"]}\n");
  // The two bytes are 0xFF and the 0xC3 before the line end, which no continuation byte follows.
  // They become U+00FF and U+00C3, while the pair C3 A9 stays as it is.
  EXPECT_EQ(counts.read_as_1252, 2u);
  EXPECT_EQ(counts.first_1252_row, 1u);
  EXPECT_EQ(counts.replaced_bytes, 0u);
  // Read as UTF-8 only, they become U+FFFD.
  EXPECT_EQ(Write(true, text, {"TI", "AU"}, &counts, TextEncoding::kUtf8),
            "{\"TI\": \"A \\\"quoted\\\\\\\" \\u0001 title \xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD\", "
            "\"AU\": [\"X\", \"Y\"]}\n");
  // One replacement for each bad byte, not one for the run of two.
  EXPECT_EQ(counts.replaced_bytes, 2u);
  // Write assigns the whole struct, so nothing of the first run's counts remains in it.
  EXPECT_EQ(counts.read_as_1252, 0u);
}

TEST(RecordWritersTest, EveryByteIsReadOneWayWhenTheEncodingIsGiven) {
  // "é" in UTF-8 is two bytes, each a letter of its own in Windows-1252;
  // 0x80 is the euro sign, 0x81 (undefined there) its C1 control.
  const std::string text = "TY  - JOUR\nTI  - \xC3\xA9 \x80\x81\nER  - \n";
  // C3 and A9 are now read apart, as U+00C3 and U+00A9, each two bytes in UTF-8.
  EXPECT_EQ(Write(false, text, {"TI"}, nullptr, TextEncoding::kWindows1252),
            "\"TI\"\r\n\"\xC3\x83\xC2\xA9 \xE2\x82\xAC\xC2\x81\"\r\n");
  // Without a given encoding the valid pair is kept, and only 0x80 and 0x81 are read as
  // Windows-1252.
  EXPECT_EQ(Write(false, text, {"TI"}), "\"TI\"\r\n\"\xC3\xA9 \xE2\x82\xAC\xC2\x81\"\r\n");
}

TEST(RecordWritersTest, ACellPastWhatASpreadsheetHoldsIsWrittenWholeAndCounted) {
  const std::string long_title(40000, 'x');
  WrittenCounts counts;
  const std::string csv = Write(false, "TY  - JOUR\nTI  - " + long_title + "\nER  - \n", {"TI", "AU"},
                                &counts);
  // The title must be found in one piece: a long cell is only counted, never cut.
  EXPECT_NE(csv.find(long_title), std::string::npos);
  EXPECT_EQ(counts.long_cells, 1u);
  // Rows count from 1 at the first record; the header is not one of them.
  EXPECT_EQ(counts.first_long_row, 1u);
}

// The limit counts characters as the spreadsheet holds them: a character of
// several bytes once, a quote doubled in the CSV once, the joiner too.
TEST(RecordWritersTest, ACellOfExactlyWhatASpreadsheetHoldsIsNotCounted) {
  // Needed because the string constructor repeats a single byte, and some cases repeat a character
  // of two.
  const auto repeated = [](std::size_t n, const std::string& text) {
    std::string all;
    for (std::size_t i = 0; i < n; ++i) all += text;
    return all;
  };
  struct Case {
    const char* what;
    std::string title;  // the TI line's text
    std::uint64_t long_cells;
  } cases[] = {
      {"32,767 characters", std::string(32767, 'x'), 0},
      {"32,768 characters", std::string(32768, 'x'), 1},
      {"32,767 characters of two bytes", repeated(32767, "\xC3\xA9"), 0},
      {"32,768 characters of two bytes", repeated(32768, "\xC3\xA9"), 1},
      {"32,767 characters, one a quote", std::string(32766, 'x') + "\"", 0},
      {"32,768 characters, one a quote", std::string(32767, 'x') + "\"", 1},
  };
  // The limit is 32,767. With two-byte characters that many take 65,534 bytes, and a quote among
  // them makes the CSV text one longer, yet neither counts as long.
  for (const Case& c : cases) {
    WrittenCounts counts;
    Write(false, "TY  - JOUR\nTI  - " + c.title + "\nER  - \n", {"TI", "AU"}, &counts);
    EXPECT_EQ(counts.long_cells, c.long_cells) << c.what;
  }
  // Two values and the joiner between them: 16,382 + 2 + 16,383.
  WrittenCounts joined;
  Write(false,
        "TY  - JOUR\nAU  - " + std::string(16382, 'a') + "\nAU  - " + std::string(16383, 'b') +
            "\nER  - \n",
        {"TI", "AU"}, &joined);
  EXPECT_EQ(joined.long_cells, 0u) << "32,767 characters with the joiner";
  // One more character in the first value: 16,383 + 2 + 16,383 = 32,768, just over.
  Write(false,
        "TY  - JOUR\nAU  - " + std::string(16383, 'a') + "\nAU  - " + std::string(16383, 'b') +
            "\nER  - \n",
        {"TI", "AU"}, &joined);
  EXPECT_EQ(joined.long_cells, 1u) << "32,768 characters with the joiner";
}

}  // namespace
}  // namespace citeweld
