// The survey and the reading by tag read every line of every sample the
// same way: a tag line of the same tag, a blank line, or text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "by_tag/tag_reader.h"
#include "engine/byte_order_mark.h"
#include "files/input_file.h"
#include "survey/survey.h"

namespace citeweld {
namespace {

namespace fs = std::filesystem;

// What a line is: "" blank, "~" text, else its tag.
using LineClass = std::string;

// Classes the lines without the tag reader: entry i is line i + 1. The layout comes from the
// caller, so that both readings judge a line by the same rules.
std::vector<LineClass> SurveyedLines(const std::string& path, const TagLayout& layout) {
  InputFile file = InputFile::OpenNamed(path);
  LineScanner scanner(file);
  std::vector<LineClass> lines;
  scanner.Run([&](const ScannedLine& line) {
    const LineShape shape = ShapeOf(line);
    if (layout.IsTagLine(shape)) {
      lines.emplace_back(TagOf(shape, line.head));
    } else {
      // A line shaped like a tag that the layout does not accept ends up here too, as text.
      lines.emplace_back(shape.kind == LineKind::kBlank ? "" : "~");
    }
  });
  return lines;
}

// Reads the download at `path` both ways and compares them line by line.
void ExpectAgreement(const std::string& path) {
  {
    const SurveyFindings found = SurveyPath(path);
    // Stops before the empty optional is read. A fatal assertion leaves only this function, so the
    // caller still goes on to its next sample or case.
    ASSERT_TRUE(found.by_tag) << path;
    const TagLayout& layout = found.by_tag->layout;
    const std::vector<LineClass> surveyed = SurveyedLines(path, layout);

    // The reader gets every tag of the survey's table, not just the labels of the suggested
    // reading.
    std::vector<std::string> tags;
    for (const TagRow& row : found.tags) tags.push_back(row.tag);
    InputFile file = InputFile::OpenNamed(path);
    DownloadText text(file);
    TagReader reader(text.reader(), layout, tags);
    reader.TrackLines(false);
    TaggedRecord record;
    std::size_t tracked = 0;
    std::map<std::string, std::uint64_t> tag_lines;
    while (reader.Next(record)) {
      for (const TaggedRecord::Line& line : record.lines) {
        ASSERT_LE(line.number, surveyed.size()) << path;
        const LineClass& survey = surveyed[line.number - 1];
        const std::string where = path + " line " + std::to_string(line.number);
        switch (line.role) {
          case TaggedRecord::LineRole::kTagLine:
          case TaggedRecord::LineRole::kEmptyTag:
            EXPECT_EQ(survey, reader.TagName(line.tag)) << where;
            // Counted under the survey's name for the line, which is how the rows of its tag table
            // are looked up at the end.
            ++tag_lines[survey];
            break;
          case TaggedRecord::LineRole::kBlank:
            EXPECT_EQ(survey, "") << where;
            break;
          case TaggedRecord::LineRole::kContinuation:
          case TaggedRecord::LineRole::kDropped:
            // The survey has one class for text, so a line the reader joins to a field and one it
            // drops must both be "~" there.
            EXPECT_EQ(survey, "~") << where;
            break;
        }
        ++tracked;
      }
    }
    const TagReadingCounts& counts = reader.Counts();
    // The loop above sees only lines that belong to records; the total also covers those outside
    // them.
    EXPECT_EQ(counts.lines, surveyed.size()) << path;
    // An upper bound, not an equality: a line may be in neither count, but the two together cannot
    // exceed the file.
    EXPECT_LE(tracked + counts.lines_outside, surveyed.size()) << path;
    EXPECT_EQ(counts.records, found.citations) << path << ": the records the survey counts";
    // The survey's tag table counts the tag lines the reading meets in records.
    for (const TagRow& row : found.tags) {
      // Asks with count, since operator[] would add the missing tag with a zero and the comparison
      // would then fail.
      if (tag_lines.count(row.tag) == 0) continue;  // before the first record only (FN, VR)
      EXPECT_EQ(tag_lines[row.tag], row.lines) << path << ": lines of " << row.tag;
    }
  }
}

TEST(LineAgreementTest, TheSurveyAndTheReadingAgreeOnEveryLineOfEverySample) {
  std::size_t samples = 0;
  for (const auto& entry : fs::directory_iterator(CITEWELD_SAMPLES_DIR)) {
    if (entry.path().filename() == "README.md") continue;
    ++samples;
    ExpectAgreement(entry.path().string());
  }
  // Without a minimum, an empty samples directory would pass with nothing compared.
  EXPECT_GE(samples, 7u);
}

TEST(LineAgreementTest, LinesTheyOnceReadApart) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"refer: a percent sign and a tab", "%0 Book\n%T One\n%\t text\n\n%0 Book\n%T Two\n\n"},
      {"Web of Science: two blanks after the tag",
       "PT J\nAU Marsh, A\nTI  Two blanks\nER\n\nPT J\nTI One\nER\n\nPT J\nTI Three\nER\n"},
      {"a line of a tab in a record", "PMID- 1\nTI  - One\n\t\nAB  - Text\n\nPMID- 2\nTI  - Two\n"},
      {"a bare tag in a dash layout", "TY  - JOUR\nTI  - One\nER\nER  - \nTY  - JOUR\nTI  - Two\nER  - \n"},
      {"a byte-order mark before a later record",
       "\xEF\xBB\xBFTY  - JOUR\nTI  - One\nER  - \n\xEF\xBB\xBFTY  - JOUR\nTI  - Two\nER  - \n"},
  };
  for (const auto& c : cases) {
    // The cases share one temporary path, so the path in a failure message cannot tell them apart;
    // this adds the case's name.
    SCOPED_TRACE(c.what);
    const fs::path path = fs::temp_directory_path() / "citeweld-agreement.txt";
    {
      // Binary mode keeps the line ends and the byte-order marks exactly as the case spells them.
      std::FILE* f = std::fopen(path.c_str(), "wb");
      std::fwrite(c.text.data(), 1, c.text.size(), f);
      // Closing writes out what is still buffered, so it has to come before the file is opened
      // again by name.
      std::fclose(f);
    }
    ExpectAgreement(path.string());
    fs::remove(path);
  }
}

}  // namespace
}  // namespace citeweld
