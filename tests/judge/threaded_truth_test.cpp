// The reading by tag in parts side by side: every record as the reading in
// one piece gives it, lines and tags numbered alike, on downloads of many
// parts and of every layout.
#include "judge/threaded_truth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/byte_order_mark.h"
#include "files/byte_stream.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

// A record as text: its first line, whether closed, and every line with
// its tag's name, role and data start.
std::string Shown(const TaggedRecord& record, const TruthSource* truth, const TagReader* reader) {
  std::string text = std::to_string(record.first_line) + (record.closed ? " closed:" : ":");
  for (const TaggedRecord::Line& line : record.lines) {
    const std::string& name =
        truth != nullptr ? truth->TagName(line.tag) : reader->TagName(line.tag);
    // Appended in turn: GCC 12 at -O3 warns falsely (-Wrestrict) on a
    // literal + a temporary string.
    text.append(" ").append(std::to_string(line.number)).append("/").append(name).append("/");
    text.append(std::to_string(static_cast<int>(line.role))).append("/");
    text.append(std::to_string(line.data_start));
  }
  return text;
}

// The records of the reading in one piece.
std::vector<std::string> InOnePiece(const std::string& download, const TagLayout& layout,
                                    const std::vector<std::string>& tags) {
  MemorySource source(download);
  DownloadText text(source);
  TagReader reader(text.reader(), layout, tags);
  reader.TrackLines(false);
  std::vector<std::string> records;
  TaggedRecord record;
  while (reader.Next(record)) records.push_back(Shown(record, nullptr, &reader));
  return records;
}

std::vector<std::string> InParts(const std::string& download, const TagLayout& layout,
                                 const std::vector<std::string>& tags) {
  testing::TempDir dir;
  dir.WriteFile("download.txt", download);
  const InputFile file = InputFile::Open("download.txt");
  ThreadedTruth truth(file, 0, download.size(), layout, tags);
  std::vector<std::string> records;
  TaggedRecord record;
  while (truth.Next(record)) records.push_back(Shown(record, &truth, nullptr));
  return records;
}

// MEDLINE-style citations, `count` of them; every `odd`-th has something
// that the parts' starts must take into account.
std::string Medline(int count, int odd, const std::string& line_end = "\n") {
  std::string text = "\xEF\xBB\xBFPMID- 0" + line_end + "SEARCH 1" + line_end + line_end;
  for (int i = 1; i <= count; ++i) {
    const std::string e = line_end;
    text += "PMID- " + std::to_string(i) + e + "TI  - Title " + std::to_string(i) + e;
    text += "AB  - " + std::string(static_cast<std::size_t>(300 + i * 37 % 900), 'a') + e;
    text += "      more" + e + e + "      after a blank line" + e;
    // Appended in turn: GCC 12 at -O3 warns falsely (-Wrestrict) on a
    // literal + a temporary string.
    if (i % odd == 1) text.append("X").append(std::to_string(i)).append("  - a tag of its own" + e);
    if (i % odd == 2) text += "PMID-" + std::string(2, '\0') + " not an opening line" + e;
    if (i % odd == 3) text += "PMID- lone\rCR" + e;
    if (i % 997 == 4) text += std::string(700000, 'b') + e;  // longer than a part
    text += "AU  - Someone" + e + "SO  - Source" + e + e;
  }
  return text;
}

TEST(ThreadedTruthTest, TheRecordsOfTheReadingInOnePiece) {
  const TagLayout dash{TagLayout::Kind::kDash, 4, 7, "PMID", ""};
  const TagLayout ris{TagLayout::Kind::kDash, 4, 7, "TY", "ER"};
  const TagLayout blank{TagLayout::Kind::kBlank, 2, 4, "PT", "ER"};
  const TagLayout refer{TagLayout::Kind::kRefer, 2, 4, "%0", ""};
  // More tags left out than their table holds: 500 met first, then in one
  // part 1100 new ones before those 500 again, which the reading in one
  // piece still names.
  const auto tag = [](char first, int i) {
    return std::string{first, static_cast<char>('A' + i / 100 % 26)} + std::to_string(10 + i % 90);
  };
  std::string many_tags;
  for (int i = 0; i < 6000; ++i) {
    // The first 500 in the first part only.
    many_tags += "PMID- " + std::to_string(i) + "\n" + (i < 500 ? tag('A', i) + "- x\n" : "") +
                 std::string(100, 'c') + "\nTI  - t\n\n";
  }
  many_tags += "PMID- many\n";
  for (int i = 0; i < 1100; ++i) many_tags += tag('B', i) + "- b\n";
  for (int i = 0; i < 500; ++i) many_tags += tag('A', i) + "- a\n";
  for (int i = 0; i < 3000; ++i) many_tags += "PMID- " + std::to_string(i) + "\nTI  - t\n\n";
  // Refer records end at a blank line: empty, after a CR, or of blanks.
  const char* const kBlankLines[] = {"\r\r\n", " \n", "\n"};
  std::string ris_text, wos_text, refer_text;
  for (int i = 0; i < 4000; ++i) {
    ris_text += "TY  - JOUR\r\nTI  - " + std::string(static_cast<std::size_t>(i % 500), 't') +
                "\r\nAU  - A\r\nER  - \r\n" + (i % 3 == 0 ? "stray text\r\n" : "") + "\r\n";
    wos_text += "PT J\nAU Smith, J\n   Doe, K\nTI " +
                std::string(static_cast<std::size_t>(i % 400), 'w') + "\nER\n\n";
    refer_text += "%0 Journal Article\n%T " + std::string(static_cast<std::size_t>(i % 600), 'r') +
                  "\n%A Marsh\n" + kBlankLines[i % 3] + (i % 5 == 0 ? "untagged between\n" : "");
  }
  std::string ctrl_z = Medline(2000, 7);
  ctrl_z.insert(ctrl_z.size() / 2, "\x1a");
  struct Case {
    const char* name;
    std::string download;
    TagLayout layout;
    std::vector<std::string> tags;
  } cases[] = {
      {"MEDLINE, LF", Medline(3000, 5), dash, {"PMID", "TI", "AB", "AU", "SO"}},
      {"MEDLINE, CR LF", Medline(3000, 6, "\r\n"), dash, {"PMID", "AU"}},
      {"a Ctrl-Z half way", ctrl_z, dash, {"PMID", "TI", "SO"}},
      {"more tags left out than their table holds", many_tags, dash, {"PMID", "TI"}},
      {"RIS with end tags", ris_text, ris, {"TY", "TI", "AU", "ER"}},
      {"Web of Science, blank layout", wos_text, blank, {"PT", "AU", "TI", "ER"}},
      {"refer", refer_text, refer, {"%0", "%T", "%A"}},
      {"small, one part", Medline(3, 5), dash, {"PMID", "TI"}},
      {"empty", "", dash, {"PMID"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> expected = InOnePiece(c.download, c.layout, c.tags);
    EXPECT_EQ(InParts(c.download, c.layout, c.tags), expected) << c.name;
    if (c.download.size() > (std::size_t{2} << 20)) {
      EXPECT_GT(expected.size(), 100u) << c.name;
    }
  }
}

TEST(ThreadedTruthTest, PartsPastTheEndOfTheFileHoldNothing) {
  // The file is shorter than the range asked for: the parts past its end
  // read nothing, as the reading in one piece reads nothing there.
  const std::string download = Medline(2000, 9);
  testing::TempDir dir;
  dir.WriteFile("download.txt", download);
  const InputFile file = InputFile::Open("download.txt");
  const TagLayout dash{TagLayout::Kind::kDash, 4, 7, "PMID", ""};
  ThreadedTruth truth(file, 0, download.size() * 2, dash, {"PMID", "TI"});
  std::size_t records = 0;
  TaggedRecord record;
  while (truth.Next(record)) ++records;
  EXPECT_EQ(records, InOnePiece(download, dash, {"PMID", "TI"}).size());
}

}  // namespace
}  // namespace citeweld
