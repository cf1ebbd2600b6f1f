// A tag line without text holds no value, also among repeats and in the
// JSON lists; one that a later line continues does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "by_tag/record_writers.h"
#include "by_tag/tag_reader.h"
#include "engine/text_reader.h"
#include "files/byte_stream.h"

namespace citeweld {
namespace {

// In the RIS case two of the four AU lines have no text, so the cell is "Smith; Jones" without
// stray separators, and TI gives an empty cell in CSV but an empty list, not a list of one empty
// string, in JSON.
TEST(EmptyValuesTest, ATagLineWithoutTextAddsNothing) {
  struct Case {
    const char* what;
    TagLayout layout;
    std::string text;
    std::string csv;   // the record's row
    std::string json;  // the record's line, every field a list
  } cases[] = {
      {"empty repeats among others, RIS", {TagLayout::Kind::kDash, 4, 7, "TY", "ER"},
       "TY  - JOUR\nAU  - \nAU  - Smith\nAU  -\nAU  - Jones\nTI  - \nER  - \n",
       "\"Smith; Jones\",\"\"\r\n", "{\"AU\": [\"Smith\", \"Jones\"], \"TI\": []}\n"},
      {"empty, then continued, MEDLINE", {TagLayout::Kind::kDash, 4, 7, "PMID", ""},
       "PMID- 1\nAU  -\nTI  - \n      Late title\nAU  - Marsh A\n",
       "\"Marsh A\",\"Late title\"\r\n", "{\"AU\": [\"Marsh A\"], \"TI\": [\"Late title\"]}\n"},
      {"empty tag lines, one value per line, Web of Science", {TagLayout::Kind::kBlank, 2, 4, "PT", "ER"},
       "PT J\nAU\n   Owen-Smith, J\nAU\nTI\nER\n", "\"Owen-Smith, J\",\"\"\r\n",
       "{\"AU\": [\"Owen-Smith, J\"], \"TI\": []}\n"},
  };
  // The order sets the order of the fields in both outputs; TY, PMID and PT open records here but
  // are not written.
  const std::vector<std::string> tags = {"AU", "TI"};
  for (const Case& c : cases) {
    for (const bool json : {false, true}) {
      // Source, reader and sink are made anew for each format, since a reading uses up its source.
      MemorySource source(c.text);
      TextReader lines(source);
      TagReader reader(lines, c.layout, tags);
      MemorySink sink;
      std::unique_ptr<RecordWriter> writer;
      if (json) {
        writer = std::make_unique<JsonLinesWriter>(sink, tags, std::vector<bool>{true, true}, "; ");
      } else {
        writer = std::make_unique<CsvWriter>(sink, tags, "; ", false);
      }
      TaggedRecord record;
      while (reader.Next(record)) writer->Write(record);
      writer->Flush();
      // The whole output is compared, so a header row or a second record would fail as well.
      EXPECT_EQ(sink.Data(), json ? c.json : c.csv) << c.what << (json ? ", JSON" : ", CSV");
    }
  }
}

}  // namespace
}  // namespace citeweld
