// The judge on a thread of its own: the same figures as the judge that
// pass two calls, and the truth's failure passed on.
#include "judge/judge_behind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clean_up_pass.h"
#include "engine/convert_pass.h"
#include "engine/line_writer.h"
#include "engine/pass_stats.h"
#include "engine/text_reader.h"
#include "files/byte_stream.h"
#include "files/failure.h"
#include "judge/form_rows.h"
#include "judge/judge_run.h"
#include "judge/judge_words.h"
#include "judge/truth.h"

namespace citeweld {
namespace {

// The value starts in column 7, counted from 1: four columns for the tag, then a dash and a blank,
// as in "TI  - Title".
const TagLayout kMedline{TagLayout::Kind::kDash, 4, 7, "PMID", ""};

// Records of every shape the rows can take: whole ones, some that lack the
// last label (their rows run on), repeats, long values and one value of
// `long_lines` lines.
std::string Download(int records, int long_lines) {
  // The remainders are mixed so that the shapes overlap: record 11 is the first without SO, record
  // 21 lacks the first AU but has the two later ones, and record 12 has no continued title lines.
  std::string text;
  for (int i = 1; i <= records; ++i) {
    text += "PMID- " + std::to_string(i) + "\nTI  - Title " + std::to_string(i) + "\n";
    for (int c = 0; c < i % 4; ++c) text += "      continued\n";
    if (i % 7 != 0) text += "AU  - One\n";
    if (i % 3 == 0) text += "AU  - Two\nMH  - Left out\n      and its line\nAU  - Three\n";
    // With one record, records / 2 is 0 and no record gets the long value; with 300 it goes to
    // record 150.
    if (i == records / 2) {
      text += "AB  - Long\n";
      for (int c = 0; c < long_lines; ++c) text += "      line\n";
    }
    if (i % 11 != 0) text += "SO  - Source\n";
    text += "\n";
  }
  return text;
}

// Pass one into `work`, then pass two telling `observer` its fields.
void RunPasses(const std::string& download, const PassSettings& settings,
               FieldObserver& observer) {
  std::string work;
  PassStats stats;
  {
    MemorySource source(download);
    TextReader reader(source);
    // A local struct cannot use the function's local variables, so the string it appends to is
    // handed over through a pointer, which must be set before the first write.
    struct : ByteSink {
      std::string* text;
      void Write(const char* data, std::size_t size) override { text->append(data, size); }
    } sink;
    sink.text = &work;
    LineWriter writer(sink);
    std::int16_t counter = 0;
    CleanUpPass(reader, writer, settings, counter, {}, &stats);
  }
  // Set only after pass one, so the observer is told of pass two alone, while both passes share
  // the same stats.
  stats.Observer = &observer;
  MemorySource source(work);
  TextReader reader(source);
  MemorySink output;
  LineWriter writer(output);
  std::vector<std::string> fields;
  std::int16_t counter = 0;
  ConvertPass(reader, writer, settings, fields, counter, {}, &stats);
}

// Puts the findings, the fields empty for lack of a tag and the raw totals into one list, so that
// a single comparison covers them all and a difference in a total shows even where the wording
// would be the same.
std::vector<std::string> Figures(const JudgeCounts& counts, const PassSettings& settings) {
  std::vector<std::string> figures = JudgeFindings(counts, settings);
  figures.push_back(EmptyForLack(counts, settings));
  for (const std::uint64_t n : {counts.rows, counts.records, counts.right, counts.merged,
                                counts.lost, counts.stray_rows}) {
    figures.push_back(std::to_string(n));
  }
  return figures;
}

TEST(JudgeBehindTest, SameFiguresAsTheJudgeCalledAtOnce) {
  struct Case {
    const char* name;
    int records, long_lines;
    std::vector<std::string> labels;
  } cases[] = {
      {"one row", 1, 0, {"PMID", "TI", "AU", "SO"}},
      {"many batches of rows", 5000, 3, {"PMID", "TI", "AU", "SO"}},
      {"a row of more lines than a batch", 300, 40000, {"PMID", "TI", "AB", "AU", "SO"}},
      {"a row too long to trace", 300, 300000, {"PMID", "AB", "SO"}},
      {"one label", 3000, 0, {"PMID"}},
  };
  for (const Case& c : cases) {
    const std::string download = Download(c.records, c.long_lines);
    const PassSettings settings(c.labels, 4, 7);
    // Reading a truth moves it forward, so each judge gets one of its own over the same download.
    TextTruth at_once_truth(download, kMedline, TagsOfLabels(settings.LabelList));
    Judge at_once(TagsOfLabels(settings.LabelList), settings.DataColumn, at_once_truth);
    FormRowRecorder direct(settings.LabelList.size(), at_once);
    RunPasses(download, settings, direct);
    at_once.Finish();

    TextTruth behind_truth(download, kMedline, TagsOfLabels(settings.LabelList));
    Judge judge(TagsOfLabels(settings.LabelList), settings.DataColumn, behind_truth);
    JudgeBehind behind(judge, settings.LabelList.size());
    RunPasses(download, settings, behind);
    // The judge works on another thread until this returns, so its counts may be read only
    // afterwards. The judge itself is not finished by the test here, unlike the one called
    // directly.
    behind.Finish();
    EXPECT_EQ(Figures(judge.Counts(), settings), Figures(at_once.Counts(), settings)) << c.name;
    // Two judges that saw no rows at all would also agree, so equal figures alone prove too
    // little.
    EXPECT_GT(judge.Counts().rows, 0u) << c.name;
  }
}

// Reads the download by tag, and fails like a disk after `records` records.
class FailingTruth : public TruthSource {
 public:
  FailingTruth(const std::string& download, const std::vector<std::string>& tags,
               std::size_t records)
      : truth_(download, kMedline, tags), left_(records) {}
  // The count is tested before it is lowered, because it is unsigned and would wrap below zero.
  // With 10, ten calls reach the real truth and the eleventh throws; the count then stays at 0, so
  // later calls throw as well.
  bool Next(TaggedRecord& record) override {
    if (left_ == 0) throw Failure(error_number::kDeviceIoError, "download.txt");
    --left_;
    return truth_.Next(record);
  }
  const std::string& TagName(int tag) const override { return truth_.TagName(tag); }

 private:
  TextTruth truth_;
  std::size_t left_;
};

TEST(JudgeBehindTest, TheTruthsFailureComesOut) {
  // More records than the largest limit below, so the truth reaches its failure before the
  // download ends.
  const std::string download = Download(20000, 0);
  const PassSettings settings({"PMID", "TI", "AU", "SO"}, 4, 7);
  // Failure at the very first read, soon after the start, and late in the run.
  for (const std::size_t records : {0, 10, 15000}) {
    FailingTruth truth(download, TagsOfLabels(settings.LabelList), records);
    Judge judge(TagsOfLabels(settings.LabelList), settings.DataColumn, truth);
    JudgeBehind behind(judge, settings.LabelList.size());
    std::string failed;
    // The failure arises on the judge's thread and may come out while pass two is still handing
    // over fields or only at Finish, so both calls stand inside the try.
    try {
      RunPasses(download, settings, behind);
      behind.Finish();
    } catch (const Failure& failure) {
      failed = failure.Name + " " + std::to_string(failure.ErrorNumber);
    }
    // If nothing is thrown the string stays empty and the comparison fails, so a swallowed failure
    // is noticed too.
    EXPECT_EQ(failed, "download.txt 57") << "after " << records << " records";
  }
}

}  // namespace
}  // namespace citeweld
