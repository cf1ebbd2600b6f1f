// A survey for the reading by tag only: what it finds for that reading is
// what the full survey finds, in one piece or in parts, and the layout
// alone reads every download as the full survey's layout does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "by_tag/record_writers.h"
#include "by_tag/tag_reader.h"
#include "engine/byte_order_mark.h"
#include "files/byte_stream.h"
#include "support/temp_dir.h"
#include "survey/survey.h"

namespace citeweld {
namespace {

namespace fs = std::filesystem;
using Purpose = SurveyPlan::Purpose;

SurveyFindings Surveyed(const std::string& path, SurveyPlan plan, Purpose purpose) {
  plan.purpose = purpose;
  return SurveyFile(path, plan);
}

// The download read by tag in `layout` into CSV, with every tag the
// survey found listed.
std::string ReadByTag(const std::string& bytes, const TagLayout& layout,
                      const std::vector<std::string>& tags) {
  MemorySource source(bytes);
  DownloadText text(source);
  TagReader reader(text.reader(), layout, tags);
  MemorySink sink;
  CsvWriter writer(sink, tags, "; ", true);
  TaggedRecord record;
  while (reader.Next(record)) writer.Write(record);
  writer.Flush();
  const TagReadingCounts& c = reader.Counts();
  return sink.Data() + std::to_string(c.lines_outside) + " " +
         std::to_string(c.dropped_after_blank);
}

void ExpectSameLayout(const TagLayout& a, const TagLayout& b, const std::string& what) {
  EXPECT_EQ(a.kind, b.kind) << what;
  EXPECT_EQ(a.label_length, b.label_length) << what;
  EXPECT_EQ(a.data_column, b.data_column) << what;
  EXPECT_EQ(a.opening_tag, b.opening_tag) << what;
}

void ExpectSameForTheReading(const std::string& path, const SurveyPlan& plan,
                             const std::string& what) {
  const SurveyFindings all = Surveyed(path, plan, Purpose::kEverything);
  const SurveyFindings by_tag = Surveyed(path, plan, Purpose::kReadingByTag);
  const SurveyFindings layout = Surveyed(path, plan, Purpose::kLayoutOnly);
  EXPECT_FALSE(by_tag.suggested) << what << ": no label list is tried";
  EXPECT_EQ(by_tag.bytes.size, all.bytes.size) << what << ": the whole download is read";
  EXPECT_EQ(by_tag.bytes.lines, all.bytes.lines) << what;
  EXPECT_EQ(by_tag.citations, all.citations) << what;
  EXPECT_EQ(by_tag.no_layout, all.no_layout) << what;
  EXPECT_EQ(layout.no_layout, all.no_layout) << what;
  ASSERT_EQ(by_tag.by_tag.has_value(), all.by_tag.has_value()) << what;
  ASSERT_EQ(layout.by_tag.has_value(), all.by_tag.has_value()) << what;
  if (!all.by_tag) return;
  const TagReadingPlan& want = *all.by_tag;
  ExpectSameLayout(by_tag.by_tag->layout, want.layout, what);
  EXPECT_EQ(by_tag.by_tag->layout.end_tag, want.layout.end_tag) << what;
  EXPECT_EQ(by_tag.by_tag->repeating, want.repeating) << what;
  EXPECT_EQ(by_tag.by_tag->labels, want.labels) << what;
  ExpectSameLayout(layout.by_tag->layout, want.layout, what + ", the layout alone");
  // The layout alone ends records at ER wherever one stands in a record,
  // as the full survey does where the download has one there.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all.bytes.size, bytes.size()) << what;
  std::vector<std::string> tags;
  for (const TagRow& row : all.tags) tags.push_back(row.tag);
  EXPECT_TRUE(ReadByTag(bytes, layout.by_tag->layout, tags) == ReadByTag(bytes, want.layout, tags))
      << what << ": the layout alone reads it otherwise";
}

TEST(SurveyPurposeTest, TheReadingByTagFindsWhatTheFullSurveyFinds) {
  testing::TempDir dir;
  // A sample that fills before the end tag first comes, and a download
  // that has a tag ER but no end tag.
  std::string late_end;
  for (int i = 0; i < 40000; ++i) {
    late_end += "TY  - JOUR\nTI  - T" + std::to_string(i) + "\nAU  - A\nAU  - B\n\n";
  }
  late_end += "TY  - JOUR\nTI  - Last\nER  - \nafter the end\nTY  - JOUR\nTI  - More\n";
  dir.WriteFile("late-end.ris", late_end);
  dir.WriteFile("er-tag.txt", "PMID- 1\nTI  - A\nER  - x\nAU  - B\n\nPMID- 2\nER  - y\n");
  dir.WriteFile("nothing.txt", "just some notes\nand more\n");
  std::vector<std::string> paths = {(dir.path() / "late-end.ris").string(),
                                    (dir.path() / "er-tag.txt").string(),
                                    (dir.path() / "nothing.txt").string()};
  for (const auto& entry : fs::directory_iterator(CITEWELD_SAMPLES_DIR)) {
    if (entry.path().extension() != ".md") paths.push_back(entry.path().string());
  }
  SurveyPlan in_parts;
  in_parts.parts_from = 0;
  in_parts.first_part = 2000;
  in_parts.min_part = 300;
  in_parts.max_parts = 7;
  for (const std::string& path : paths) {
    ExpectSameForTheReading(path, SurveyPlan(), path);
    ExpectSameForTheReading(path, in_parts, path + ", in parts");
  }
  EXPECT_LT(Surveyed(paths[0], SurveyPlan(), Purpose::kLayoutOnly).bytes.size, late_end.size())
      << "the layout alone is decided once the sample is full";
}

}  // namespace
}  // namespace citeweld
