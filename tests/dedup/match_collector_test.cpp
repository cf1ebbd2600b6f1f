// The search for duplicates around the reading: each record's keys made
// where it is read, on the reading's threads or on this one, handed on row
// by row or in blocks of rows, give what the matcher gives for the same
// records taken one by one; the lists of groups and possible pairs are the
// same bytes whatever the threads that make their rows.
#include "conversion/duplicate_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "by_tag/chunked_reading.h"
#include "dedup/labelled_set.h"
#include "dedup/match_results.h"
#include "fields/field_mapper.h"
#include "files/input_file.h"

namespace citeweld {
namespace {

// A record as the reading by tag gives it, its values in the order of
// MatchFields(), a value for each of its authors.
TaggedRecord Tagged(const OwnedRecord& record, std::uint64_t offset) {
  TaggedRecord tagged;
  tagged.offset = offset;
  const auto add = [&](std::uint32_t field, const std::string& text) {
    if (text.empty()) return;
    tagged.values.push_back({field, tagged.text.size(), text.size()});
    tagged.text += text;
  };
  add(0, record.id);
  add(1, record.title);
  add(2, record.first_author);
  for (std::size_t a = 1; a < record.authors; ++a) add(2, "Okafor, B");
  add(3, record.year);
  add(4, record.source);
  add(5, record.volume);
  add(6, record.issue);
  add(7, record.pages);
  add(8, record.doi);
  add(9, record.pmid);
  add(10, record.type);
  add(11, record.format);
  return tagged;
}

TEST(MatchCollectorTest, RowsMadeHereOrApartGiveWhatTheMatcherGives) {
  // Rows of some 200 bytes: several MiB of them, more than the writer's
  // buffer holds.
  const std::vector<OwnedRecord> records = ManyMadeUpRecords(30000, 11);
  const MatchResult expected = MatchOn(1, records);
  for (const std::size_t threads : {1u, 0u}) {
    MatchCollector collector(threads);
    const std::size_t half = records.size() / 2;
    // The first download record by record, as a download read once in
    // order; the second in rows made apart, as the reading's threads make
    // them.
    for (std::size_t i = 0; i < half; ++i) collector.Writer().Write(Tagged(records[i], 7 + 1000 * i));
    collector.EndDownload();
    for (std::size_t from = half; from < records.size(); from += 1000) {
      std::string rows;
      const std::unique_ptr<RecordWriter> chunk = collector.Writer().RowsInto(rows);
      for (std::size_t i = from; i < std::min(from + 1000, records.size()); ++i) {
        chunk->Write(Tagged(records[i], 7 + 1000 * (i - half)));
      }
      collector.Writer().WriteRows(rows, chunk->TakeCounts());
    }
    collector.EndDownload();
    const MatchCollector::Found found = collector.Finish();
    EXPECT_EQ(FirstDifference(found.result, expected), "") << threads << " threads";
    ASSERT_EQ(found.offsets.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      ASSERT_EQ(found.offsets[i], 7 + 1000 * (i < half ? i : i - half)) << "record " << i;
    }
    EXPECT_EQ(found.first, (std::vector<std::uint32_t>{0, static_cast<std::uint32_t>(half),
                                                        static_cast<std::uint32_t>(records.size())}));
  }
}

TEST(MatchCollectorTest, TheListsAreTheSameBytesWhateverTheThreads) {
  const TagLayout layout = LayoutFromColumns(4, 7, "TY");
  std::vector<InputFile> files;
  std::vector<DownloadPlan> plans;
  for (const char* name : {"stroke-a.ris", "stroke-b.ris"}) {
    files.push_back(InputFile::OpenNamed(LabelledSetFolder() + "/" + name));
    DownloadPlan plan;
    plan.layout = layout;
    plans.push_back(plan.For({FindNamedField("id"), FindNamedField("title")}, name));
  }
  MatchCollector collector;
  std::vector<DedupDownload> downloads;
  for (std::size_t d = 0; d < files.size(); ++d) {
    const DownloadPlan match = plans[d].For(MatchFields(), "match");
    collector.Writer().SetMapper(std::make_unique<FieldMapper>(*match.fields));
    const FileRanges ranges(files[d]);
    ReadInChunks(ranges, 0, files[d].BytesLeft(), match.layout, match.tags, collector.Writer());
    collector.EndDownload();
    downloads.push_back({d == 0 ? "stroke-a.ris" : "stroke-b.ris", &files[d], &plans[d]});
  }
  const MatchCollector::Found found = collector.Finish();
  const RecordFetcher fetcher(downloads, found);
  MemorySink duplicates_alone, possible_alone;
  WriteDuplicates(fetcher, duplicates_alone, 1);
  WritePossible(fetcher, possible_alone, 1);
  // Rows of several blocks, so that several threads make them.
  EXPECT_GT(std::count(duplicates_alone.Data().begin(), duplicates_alone.Data().end(), '\n'), 500);
  EXPECT_GT(std::count(possible_alone.Data().begin(), possible_alone.Data().end(), '\n'), 2);
  EXPECT_TRUE(duplicates_alone.Data().starts_with("group,kept,download,record,id,title,year,doi,rule\r\n"));
  for (const std::size_t threads : {2u, 0u}) {
    MemorySink duplicates, possible;
    WriteDuplicates(fetcher, duplicates, threads);
    WritePossible(fetcher, possible, threads);
    EXPECT_EQ(duplicates.Data(), duplicates_alone.Data()) << threads << " threads";
    EXPECT_EQ(possible.Data(), possible_alone.Data()) << threads << " threads";
  }
}

}  // namespace
}  // namespace citeweld
