// The search for the form's labels on made-up downloads of the shapes it
// failed on (tests/data/survey/README.md): the list it must suggest and its
// score, and what each fault was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "files/byte_stream.h"
#include "files/input_file.h"
#include "survey/survey.h"

namespace citeweld {
namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
  return (fs::path(CITEWELD_SOURCE_DIR) / "tests/data/survey" / name).string();
}

// The list `labels` tried on every citation of the download, as the survey
// tries its own.
TrialOutcome Tried(const std::string& path, const std::vector<std::string>& labels) {
  InputFile file = InputFile::OpenNamed(path);
  const SurveyFindings f = SurveyDownloadWithLabels(file, labels);
  EXPECT_TRUE(f.suggested) << path << ": " << f.no_suggestion;
  return f.trial;
}

using Labels = std::vector<std::string>;

TEST(SurveySearchTest, SuggestsTheListThatHoldsMostWantedFieldsWhole) {
  struct Case {
    const char* name;
    const char* fault;  // what the search suggested before
    Labels labels;      // what it must suggest
    std::size_t score, right, citations;
  } cases[] = {
      // Then, with the tags after SO in one order, 44: year 6 of 10, DOI 8.
      {"wos-header-varied-tail.txt", "PT AU ER: the title left out",
       {"PT", "AU", "AF", "TI", "SO", "PY", "DI", "LA", "C1", "AB", "UT", "ER"}, 50, 1, 10},
      {"ris-ieee-order.ris", "TY TI PY DO JO: no authors",
       {"TY", "TI", "T2", "SP", "EP", "AU", "PY", "DO"}, 125, 25, 25},
      {"ris-ebsco-order.ris", "TY T1 JF Y1 DO DB: no authors",
       {"TY", "ID", "AN", "AU", "T1", "JF", "JA", "Y1", "DO"}, 80, 16, 16},
      {"ris-ovid-order.ris", "TY DO T1 Y1 JF JA: no authors",
       {"TY", "DB", "AN", "ID", "DO", "T1", "A1", "Y1", "JF"}, 20, 4, 4},
      {"ris-lens-broken-lines.ris", "TY alone, 49 right",
       {"TY", "AU", "TI", "PY", "T2", "DO"}, 235, 47, 49},
      {"ris-wos-indented-abstracts.ris", "TY AU TI T2 DA DO, rated right though T2 took AB text",
       {"TY", "AU", "TI", "T2", "AB", "DA", "DO"}, 40, 8, 8},
      // The 7 records without %U have no row: no list does better.
      // %R is a report number, no DOI: four wanted fields in each record.
      {"refer-two-openers.txt", "the same list, tried on 35 of the 42 records",
       {"%U", "%0", "%A", "%T", "%J", "%D"}, 140, 35, 42},
      // The authors whole need AUID between AU and AD, where the first
      // lines put AUID after AD; the DOI last needs PHST before it.
      {"medline-author-groups.txt",
       "PMID IP DP TI PG LID AB FAU AU AD TA JT: authors 3 of 8, AID left out",
       {"PMID", "DP", "TI", "LID", "FAU", "AU", "AUID", "AD", "TA", "PHST", "AID"}, 40, 0, 8},
  };
  for (const Case& c : cases) {
    const SurveyFindings f = SurveyFile(Fixture(c.name));
    ASSERT_TRUE(f.suggested) << c.name << ": " << f.no_suggestion;
    EXPECT_EQ(f.suggested->Labels, c.labels) << c.name << ", before: " << c.fault;
    EXPECT_EQ(f.trial.wanted_whole, c.score) << c.name;
    EXPECT_EQ(f.trial.right, c.right) << c.name;
    EXPECT_EQ(f.trial.citations, c.citations) << c.name;
    // Nothing tried beats it, so no field is left out with a better list.
    for (const SurveyFindings::LeftOut& l : f.left_out) {
      EXPECT_LE(l.best_score, c.score) << c.name << ": " << l.field;
    }
  }
}

TEST(SurveySearchTest, SuggestionOnEverySample) {
  struct Case {
    const char* name;
    Labels labels;
    std::size_t score, of, right, citations;
  } cases[] = {
      {"medline-biopython-1.txt", {"PMID", "DP", "TI", "AB", "AU", "TA", "JT"}, 4, 4, 1, 1},
      {"medline-biopython-2.txt", {"PMID", "DP", "TI", "PG", "FAU", "AU", "TA", "PHST", "AID"},
       19, 19, 0, 4},
      {"medline-rayyan-crlf.nbib",
       {"PMID", "DP", "TI", "LID", "AB", "FAU", "AU", "AD", "TA", "AID"}, 47, 49, 4, 10},
      {"medline-rispy-10records.txt",
       {"PMID", "DP", "TI", "LID", "FAU", "AU", "AUID", "AD", "TA", "JT", "PHST", "AID"}, 50, 50,
       0, 10},
      {"ris-sciencedirect-jabref.ris", {"TY", "T1", "JO", "VL", "IS", "PY", "T2", "AU", "DO"}, 5,
       5, 1, 1},
      {"ris-scopus-bibx-cut.ris", {"TY", "TI", "J2", "PY", "DO", "AU"}, 215, 215, 43, 43},
      {"wos-wosfile-50.txt", {"PT", "AU", "AF", "TI", "SO", "LA", "ID", "C1", "CR", "PY", "DI", "PG"},
       247, 247, 14, 50},
  };
  std::size_t samples = 0;
  for (const auto& entry : fs::directory_iterator(CITEWELD_SAMPLES_DIR)) {
    samples += entry.path().extension() != ".md";
  }
  EXPECT_EQ(samples, std::size(cases)) << "every sample has a case";
  for (const Case& c : cases) {
    const SurveyFindings f = SurveyFile((fs::path(CITEWELD_SAMPLES_DIR) / c.name).string());
    ASSERT_TRUE(f.suggested) << c.name << ": " << f.no_suggestion;
    EXPECT_EQ(f.suggested->Labels, c.labels) << c.name;
    EXPECT_EQ(f.trial.wanted_whole, c.score) << c.name;
    std::size_t held = 0;
    for (const std::size_t with : f.trial.field_held) held += with;
    EXPECT_EQ(held, c.of) << c.name;
    EXPECT_EQ(f.trial.right, c.right) << c.name;
    EXPECT_EQ(f.trial.citations, c.citations) << c.name;
  }
}

TEST(SurveySearchTest, EachFaultOfTheSearchBefore) {
  // Ending with the end tag ends every record cleanly: the list
  // holds the title, the authors and the source whole in every record.
  const TrialOutcome ended = Tried(Fixture("wos-header-varied-tail.txt"),
                                   {"PT", "AU", "AF", "TI", "SO", "ER"});
  EXPECT_EQ(ended.right, 10u);
  EXPECT_EQ(ended.wanted_whole, 30u);
  EXPECT_TRUE(ended.warnings.empty()) << ended.warnings.front();

  // One label is right on every record but holds nothing a researcher
  // wants: it scores nothing, and loses to any list with a wanted field.
  const TrialOutcome alone = Tried(Fixture("ris-lens-broken-lines.ris"), {"TY"});
  EXPECT_EQ(alone.right, 49u);
  EXPECT_EQ(alone.wanted_whole, 0u);
  const TrialOutcome title = Tried(Fixture("ris-lens-broken-lines.ris"), {"TY", "TI"});
  EXPECT_EQ(title.right, 47u);
  EXPECT_TRUE(Better(title, alone));
  TrialOutcome broken = title;
  broken.wanted_whole = 0;  // a list that holds the title but never whole
  EXPECT_TRUE(Better(broken, alone)) << "a wanted field held beats none";

  // The repeated authors join only when every tag before them is listed.
  const TrialOutcome gapped = Tried(Fixture("ris-ebsco-order.ris"), {"TY", "AU", "T1", "ER"});
  EXPECT_EQ(gapped.field_whole[1], 6u) << "only records with one author";
  const TrialOutcome filled =
      Tried(Fixture("ris-ebsco-order.ris"), {"TY", "ID", "AN", "AU", "T1", "ER"});
  EXPECT_EQ(filled.field_whole[1], 16u);
  EXPECT_EQ(filled.right, 16u);

  // The list the survey rated right without a fault: pass one keeps the
  // abstracts' indented lines that begin with T, and T2 takes them, as
  // the account of the conversion says too.
  const TrialOutcome abstracts = Tried(Fixture("ris-wos-indented-abstracts.ris"),
                                       {"TY", "AU", "TI", "T2", "DA", "DO", "ER"});
  EXPECT_EQ(abstracts.right, 4u);
  ASSERT_EQ(abstracts.warnings.size(), 1u);
  EXPECT_EQ(abstracts.warnings[0],
            "T2 holds text of AB in 4 rows (rows 1, 3, 5, 7): lines of tags that are not listed "
            "join the field before them; list them, or end the list before them");
}

// `download` with the tags of each record after its first, but for ER,
// turned round by the record's number: every two tags stand either way.
std::string EveryRecordInItsOwnOrder(const std::string& download) {
  std::string out, line;
  std::vector<std::string> blocks;  // a tag's lines with their continuation lines
  std::size_t record = 0;
  const auto flush = [&] {
    if (blocks.empty()) return;
    if (blocks.size() > 2) {
      const auto first = blocks.begin() + 1;
      const auto last = blocks.end() - (blocks.back().starts_with("ER") ? 1 : 0);
      std::rotate(first, first + static_cast<long>(record % static_cast<std::size_t>(last - first)),
                  last);
    }
    ++record;
    for (const std::string& block : blocks) out += block;
    blocks.clear();
  };
  std::istringstream in(download);
  while (std::getline(in, line)) {
    line += '\n';
    const bool same_tag = !blocks.empty() && line.substr(0, 2) == blocks.back().substr(0, 2);
    // The header's lines (FN after a byte-order mark, VR) and EF stand alone.
    if (line == "\n" || line.find("FN ") <= 3 || line.starts_with("VR ") ||
        line.starts_with("EF")) {
      flush();
      out += line;
    } else if (!blocks.empty() && (line.starts_with(" ") || same_tag)) {
      blocks.back() += line;
    } else {
      blocks.push_back(line);
    }
  }
  flush();
  return out;
}

TEST(SurveySearchTest, RecordsInOrdersOfTheirOwnKeepTheSearchBounded) {
  std::ifstream sample(fs::path(CITEWELD_SAMPLES_DIR) / "wos-wosfile-50.txt", std::ios::binary);
  const std::string download((std::istreambuf_iterator<char>(sample)), {});
  const std::string varied = EveryRecordInItsOwnOrder(download);
  MemorySource source(varied);
  const SurveyFindings f = SurveyDownload(source);
  ASSERT_TRUE(f.suggested) << f.no_suggestion;
  EXPECT_EQ(f.citations, 50u);
  // Some 2,700 lists in the records' order, at most 1,000 out of it: without
  // that bound, 13,900.
  EXPECT_LT(f.lists_tried, 4000u);
  EXPECT_GT(f.lists_tried, 2000u);
}

TEST(SurveySearchTest, ReferRecordsAreThoseTheReadingByTagWrites) {
  const SurveyFindings f = SurveyFile(Fixture("refer-two-openers.txt"));
  ASSERT_TRUE(f.by_tag);
  EXPECT_EQ(f.citations, 35u) << "the form's opener";
  EXPECT_EQ(f.by_tag->records, 42u);
  const std::string report = SurveyReport(f, "x");
  EXPECT_NE(report.find("Citations  35, each beginning with %U\n"), std::string::npos) << report;
  EXPECT_NE(report.find("  records    42, each from a tag line to a blank line; refer layout\n"),
            std::string::npos)
      << report;
  // The form's rows begin at %U: the records without one have none, and
  // every record is judged, as the account of the conversion judges them.
  ASSERT_TRUE(f.suggested);
  EXPECT_EQ(f.trial.citations, 42u);
  EXPECT_EQ(f.trial.right, 35u);
  EXPECT_NE(report.find("  tried on all 42 citations: 35 right"), std::string::npos) << report;
  EXPECT_NE(SurveyJson(f, "x").find("\"records\": 42"), std::string::npos);
}

}  // namespace
}  // namespace citeweld
