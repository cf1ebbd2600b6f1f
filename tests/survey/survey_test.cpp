// `citeweld survey`: the findings on each real sample and on made-up
// downloads, the command's messages and statuses, and the same findings
// when a large file is read in parts.
#include "survey/survey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "by_tag/tag_reader.h"
#include "engine/byte_order_mark.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

namespace fs = std::filesystem;

std::string Sample(const std::string& name) {
  return (fs::path(CITEWELD_SAMPLES_DIR) / name).string();
}
std::string Fixture(const std::string& name) {
  return (fs::path(CITEWELD_SOURCE_DIR) / "tests/data/survey" / name).string();
}

// Surveys text held in memory, in one piece and with no plan, which makes it the reference for the
// reading in parts.
SurveyFindings SurveyText(std::string_view text) {
  MemorySource source(text);
  return SurveyDownload(source);
}

// Finds a tag's row, or returns null when the survey has none. The pointer leads into `f.tags`, so
// the findings must outlive it.
const TagRow* RowOf(const SurveyFindings& f, const std::string& tag) {
  for (const TagRow& row : f.tags) {
    if (row.tag == tag) return &row;
  }
  return nullptr;
}

// Expected counts for one tag. `max_repeats` is the most lines of the tag within a single
// citation: 13 AU lines over 4 citations can have a maximum of 4. A tag seen only before the first
// citation, such as FN, has a line but zero for the rest.
struct TagCheck {
  const char* tag;
  std::uint64_t lines, citations, continuation_lines, max_repeats;
};

TEST(SurveyTest, FindingsOnEverySample) {
  // clang-format off
  struct Case {
    std::string path;
    std::uint64_t lines, crlf, lf;
    TagLayout::Kind layout;
    int label_length, data_column, indent;
    const char* opening;
    std::uint64_t citations, label_lines, continuation_lines, other_lines;
    std::size_t tags;
    std::vector<TagCheck> checks;
  } cases[] = {
      {Sample("medline-biopython-1.txt"), 42, 0, 42, TagLayout::Kind::kDash, 4, 7, 6, "PMID", 1, 35, 6, 0, 29,
       {{"AB", 1, 1, 6, 1}, {"MH", 7, 1, 0, 7}}},
      {Sample("medline-biopython-2.txt"), 248, 0, 248, TagLayout::Kind::kDash, 4, 7, 6, "PMID", 4, 187, 57, 0, 34,
       {{"AU", 13, 4, 0, 4}, {"AB", 4, 4, 49, 1}, {"PT", 13, 4, 0, 5}}},
      // Three "GN - " lines have their dash a column early: tag lines all the same.
      {Sample("medline-rayyan-crlf.nbib"), 621, 621, 0, TagLayout::Kind::kDash, 4, 7, 6, "PMID", 10, 483, 129, 0, 41,
       {{"AB", 9, 9, 117, 1}, {"AD", 17, 7, 6, 7}, {"MH", 69, 10, 1, 14}, {"GN", 3, 2, 0, 2}}},
      {Sample("medline-rispy-10records.txt"), 1136, 0, 1136, TagLayout::Kind::kDash, 4, 7, 6, "PMID", 10, 832, 295, 0, 44,
       {{"AU", 88, 10, 0, 17}, {"AD", 102, 10, 86, 30}, {"SO", 10, 10, 5, 1}}},
      {Sample("ris-sciencedirect-jabref.ris"), 25, 0, 25, TagLayout::Kind::kDash, 4, 7, 0, "TY", 1, 23, 0, 0, 16,
       {{"AU", 4, 1, 0, 4}, {"KW", 5, 1, 0, 5}, {"ER", 1, 1, 0, 1}}},
      // The cited references stand untagged on lines of their own.
      {Sample("ris-scopus-bibx-cut.ris"), 2020, 0, 2020, TagLayout::Kind::kDash, 4, 7, 0, "TY", 43, 981, 0, 997, 20,
       {{"AU", 175, 43, 0, 11}, {"N1", 107, 43, 0, 3}, {"KW", 145, 32, 0, 6}}},
      // Header lines before the first citation belong to none.
      {Fixture("wos-plaintext.txt"), 48, 0, 48, TagLayout::Kind::kBlank, 2, 4, 3, "PT", 3, 37, 8, 0, 15,
       {{"FN", 1, 0, 0, 0}, {"AU", 3, 3, 3, 1}, {"AB", 2, 2, 1, 1}, {"EF", 1, 1, 0, 1}}},
  };
  // clang-format on
  for (const auto& c : cases) {
    const SurveyFindings f = SurveyFile(c.path);
    const ByteFacts& b = f.bytes;
    EXPECT_EQ(b.size, fs::file_size(c.path)) << c.path;
    EXPECT_EQ(b.lines, c.lines) << c.path;
    EXPECT_EQ(b.crlf, c.crlf) << c.path;
    EXPECT_EQ(b.lf, c.lf) << c.path;
    EXPECT_EQ(b.cr + b.unended + b.nul_bytes, 0u) << c.path;
    EXPECT_FALSE(b.bom || b.ctrl_z) << c.path;
    EXPECT_TRUE(b.utf8) << c.path;
    ASSERT_TRUE(f.layout.Found()) << c.path << ": " << f.no_layout;
    EXPECT_EQ(f.layout.kind, c.layout) << c.path;
    EXPECT_EQ(f.layout.label_length, c.label_length) << c.path;
    EXPECT_EQ(f.layout.data_column, c.data_column) << c.path;
    EXPECT_EQ(f.continuation_indent, c.indent) << c.path;
    EXPECT_EQ(f.indent_lines, f.continuation_lines) << c.path << ": every indent is the same";
    EXPECT_EQ(f.opening_tag, c.opening) << c.path;
    EXPECT_EQ(f.citations, c.citations) << c.path;
    EXPECT_EQ(f.label_lines, c.label_lines) << c.path;
    EXPECT_EQ(f.data_in_place, f.label_lines) << c.path;
    EXPECT_EQ(f.continuation_lines, c.continuation_lines) << c.path;
    EXPECT_EQ(f.shapes.Indented() + f.shapes.Other() + f.tagged_lines - f.label_lines -
                  f.continuation_lines,
              c.other_lines)
        << c.path;
    EXPECT_EQ(f.tags.size(), c.tags) << c.path;
    EXPECT_EQ(f.tags.front().tag, c.path.ends_with("wos-plaintext.txt") ? "FN" : c.opening)
        << c.path;
    for (const TagCheck& check : c.checks) {
      const TagRow* row = RowOf(f, check.tag);
      ASSERT_NE(row, nullptr) << c.path << " " << check.tag;
      EXPECT_EQ(row->lines, check.lines) << c.path << " " << check.tag;
      EXPECT_EQ(row->citations, check.citations) << c.path << " " << check.tag;
      EXPECT_EQ(row->continuation_lines, check.continuation_lines) << c.path << " " << check.tag;
      EXPECT_EQ(row->max_repeats, check.max_repeats) << c.path << " " << check.tag;
    }
    ASSERT_TRUE(f.suggested) << c.path << ": " << f.no_suggestion;
    EXPECT_EQ(f.suggested->LabelLength, c.label_length) << c.path;
    EXPECT_EQ(f.suggested->DataColumn, c.data_column) << c.path;
    EXPECT_EQ(f.suggested->Labels.front(), c.opening) << c.path;
    const auto& labels = f.suggested->Labels;
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const std::string& l) { return l == "TI" || l == "T1"; }))
        << c.path << ": the title";
    EXPECT_EQ(f.trial.citations, c.citations) << c.path;
    // The list and its score: survey_search_test.cpp.
  }
}

TEST(SurveyTest, ByteFactsOfAnOddDownload) {
  // A byte-order mark, all three line ends, a NUL, and a Ctrl-Z before
  // junk: the mark is not part of the first label line.
  const std::string text =
      std::string("\xEF\xBB\xBFPMID- 1\r\nTI  - One\rAU  - A\n\nPMID- 2\r\nTI  - T") + '\0' +
      "wo\r\nAU  - B\n\x1a"
      "PMID- 3\n";
  const SurveyFindings f = SurveyText(text);
  EXPECT_TRUE(f.bytes.bom);
  // The LF count takes in the blank line between the two citations as well as the ends of both
  // author lines.
  EXPECT_EQ(f.bytes.crlf, 3u);
  EXPECT_EQ(f.bytes.cr, 1u);
  EXPECT_EQ(f.bytes.lf, 3u);
  EXPECT_EQ(f.bytes.nul_bytes, 1u);
  EXPECT_TRUE(f.bytes.ctrl_z);
  // The size still includes the bytes after the Ctrl-Z, although the PMID line there adds no
  // citation.
  EXPECT_EQ(f.bytes.size, text.size());
  EXPECT_EQ(f.opening_tag, "PMID");
  EXPECT_EQ(f.citations, 2u);
  // Two citations of PMID, TI and AU. The second title has a NUL inside it and still counts as one
  // line.
  EXPECT_EQ(f.label_lines, 6u);
  ASSERT_NE(RowOf(f, "PMID"), nullptr);
  EXPECT_EQ(f.tags.front().tag, "PMID");
  EXPECT_EQ(RowOf(f, "TI")->lines, 2u);
  const std::string report = SurveyReport(f, "odd.txt");
  EXPECT_NE(report.find("line ends CR LF 3, LF 3, CR 1\n"), std::string::npos) << report;
  EXPECT_NE(
      report.find(
          "a byte-order mark at the start (not part of the first line), 1 NUL byte (dropped), "
          "a Ctrl-Z at byte 60 ends the text"),
      std::string::npos)
      << report;
}

TEST(SurveyTest, SaysPlainlyWhenNothingFits) {
  const SurveyFindings f = SurveyFile(Fixture("meeting-notes.txt"));
  EXPECT_FALSE(f.layout.Found());
  EXPECT_FALSE(f.suggested);
  EXPECT_EQ(f.citations, 0u);
  EXPECT_TRUE(f.tags.empty());
  const std::string report = SurveyReport(f, "notes");
  EXPECT_NE(
      report.find(
          "Layout     none fits: at most 0.0% of the 9 lines with text begin with a tag of one "
          "width, and a download needs at least 20%\n"
          "Suggested  nothing: without a layout no parameters can be given\n"),
      std::string::npos)
      << report;
  EXPECT_EQ(report.find("TAG"), std::string::npos) << "no table without a layout";
  std::string why;
  // The same finding through the shorter call: an empty result, with the reason written to `why`.
  EXPECT_FALSE(SuggestParameters(Fixture("meeting-notes.txt"), why));
  EXPECT_EQ(why,
            "no layout fits: at most 0.0% of the 9 lines with text begin with a tag of one width, "
            "and a download needs at least 20%");
  const std::string json = SurveyJson(f, "notes");
  EXPECT_NE(json.find("\"layout\": null"), std::string::npos) << json;
  EXPECT_NE(json.find("\"suggested\": null"), std::string::npos) << json;
}

// Each rule a layout must meet has its own words when it fails.
TEST(SurveyTest, SaysWhichRuleNoLayoutMeets) {
  // Builds lines that have text but neither a tag nor an indent, so each one lowers the share of
  // lines that fit a layout.
  const auto prose = [](int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "prose\n";
    return text;
  };
  struct Case {
    const char* what;
    // Each text passes the rules before the one it fails. A lone tag line is 100% of the text but
    // only one line. Two tag lines of 12 are 16.7%, under the 20% needed. Two of 9 are 22.2%,
    // enough for that rule, but with no indented lines the wider share is also 22.2%, under 30%.
    std::string text, why;
  } cases[] = {
      {"a single line", "TI  - Alone\n",
       "only 1 line begins with a tag, and a download needs at least 2 such lines"},
      {"mostly prose", "TI  - One\nAU  - Two\n" + prose(10),
       "at most 16.7% of the 12 lines with text begin with a tag of one width, and a download "
       "needs at least 20%"},
      {"tags, but little else that fits", "TI  - One\nAU  - Two\n" + prose(7),
       "lines that begin with a tag and indented lines are at most 22.2% of the 9 lines with "
       "text, and a download needs at least 30%"},
  };
  for (const Case& c : cases) {
    const SurveyFindings f = SurveyText(c.text);
    EXPECT_FALSE(f.layout.Found()) << c.what;
    EXPECT_EQ(f.no_layout, c.why) << c.what;
  }
}

TEST(SurveyTest, NoSuggestionWithoutATagBesidesTheOpeningOne) {
  // The XX line stands before the first PMID, so it belongs to no citation and cannot serve as the
  // second label that the form needs.
  const SurveyFindings f = SurveyText("XX  - header\n\nPMID- 1\n\nPMID- 2\n\nPMID- 3\n");
  ASSERT_TRUE(f.layout.Found());
  EXPECT_EQ(f.citations, 3u);
  EXPECT_FALSE(f.suggested);
  EXPECT_EQ(f.no_suggestion,
            "the citations hold no tag besides PMID, so no label list can end the records");
  // The reading by tag reads it all the same; only the form has nothing.
  EXPECT_NE(SurveyReport(f, "x").find("Suggested  citeweld convert x x.csv\n"), std::string::npos);
  EXPECT_NE(SurveyReport(f, "x").find("Form       nothing: the citations hold no tag besides PMID"),
            std::string::npos);
}

// Ten RIS records; `lacking_title` has no title.
std::string RisRecords(std::size_t lacking_title, const char* after_authors) {
  std::string text;
  for (std::size_t i = 0; i < 10; ++i) {
    text += "TY  - JOUR\n";
    // The index stops at 9, so passing 10 gives every record a title.
    if (i != lacking_title) text += "TI  - Title " + std::to_string(i) + "\n";
    // Two authors in each record make the result depend on how repeated tags are joined. The
    // caller's extra lines follow them, which decides whether AU is the last tag before ER.
    text += "AU  - Marsh, A\nAU  - Okafor, B\n" + std::string(after_authors) + "ER  - \n\n";
  }
  return text;
}

TEST(SurveyTest, SearchHoldsWhatTheFormCanHoldAndSaysWhyNotTheRest) {
  // The authors last, where their repeats join with ", "; DP is a database
  // in RIS, not a year, so it adds nothing.
  SurveyFindings f = SurveyText(RisRecords(10, "DP  - Provider\nN1  - Note\n"));
  ASSERT_TRUE(f.suggested);
  EXPECT_EQ(f.suggested->Labels, (std::vector<std::string>{"TY", "TI", "AU"}));
  EXPECT_EQ(f.trial.right, 10u);
  EXPECT_EQ(f.trial.wanted_whole, 20u);
  EXPECT_TRUE(f.left_out.empty());
  EXPECT_TRUE(f.lacking.empty());

  // A title that one record lacks is still suggested, and said so. The
  // record without it skips a label, after which the second author
  // replaces the first; the year is worth that one record's authors.
  f = SurveyText(RisRecords(3, "PY  - 2001\nDP  - Provider\n"));
  ASSERT_TRUE(f.suggested);
  EXPECT_EQ(f.suggested->Labels, (std::vector<std::string>{"TY", "TI", "AU", "PY"}));
  EXPECT_EQ(f.trial.right, 9u);
  EXPECT_EQ(f.trial.wanted_whole, 28u);
  std::string report = SurveyReport(f, "x");
  EXPECT_NE(report.find("\n  score 28 of 29, one for each field whole in a citation: title 9 of 9, "
                        "authors 9 of 10,\n    year 10 of 10\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\n  not in every citation: TI (in 9 of 10)\n"), std::string::npos) << report;
  EXPECT_TRUE(f.left_out.empty());

  // Eight tags between the year and the authors: the authors' repeats
  // join only last, or after every tag before them, which is more than 12
  // labels with the DOI. A list with the DOI scores as high but leaves out
  // the authors, and the report says so.
  std::string text;
  for (int i = 0; i < 10; ++i) {
    text += "TY  - JOUR\nTI  - Title\nT2  - Journal\nPY  - 2001\n";
    for (int n = 0; n < 8; ++n) text.append("N").append(std::to_string(n)).append("  - note\n");
    text += "AU  - Marsh, A\nAU  - Okafor, B\nDO  - 10.1/" + std::to_string(i) + "\nER  - \n\n";
  }
  f = SurveyText(text);
  ASSERT_TRUE(f.suggested);
  EXPECT_EQ(f.suggested->Labels, (std::vector<std::string>{"TY", "TI", "T2", "PY", "AU"}));
  EXPECT_EQ(f.trial.wanted_whole, 40u);
  ASSERT_EQ(f.left_out.size(), 1u);
  EXPECT_EQ(f.left_out[0].field, "DOI");
  EXPECT_EQ(f.left_out[0].best_labels, (std::vector<std::string>{"TY", "TI", "T2", "PY", "DO"}));
  report = SurveyReport(f, "x");
  EXPECT_NE(report.find("    source 10 of 10, year 10 of 10, DOI left out\n  left out: DOI (DO): of " +
                        std::to_string(f.left_out[0].lists) +
                        " lists tried that hold it, the best, TY TI T2 PY DO, scores 40, the DOI "
                        "whole in 10, and gets 10 of 10 right, but leaves out the authors\n  " +
                        std::to_string(f.lists_tried) + " label lists tried\n"),
            std::string::npos)
      << report;
}

TEST(SurveyTest, ReferTagsAreALayout) {
  const SurveyFindings f = SurveyText(
      "%0 Journal Article\n%A Marsh, Anne\n%A Okafor, Ben\n%T Tidal rhythms in\ncrabs of the shore\n"
      "%D 2001\n\n%0 Journal Article\n%A Lee, C\n%T Second\n%D 2002\n\n");
  ASSERT_TRUE(f.layout.Found()) << f.no_layout;
  EXPECT_EQ(f.layout.kind, TagLayout::Kind::kRefer);
  EXPECT_EQ(f.layout.label_length, 2);
  EXPECT_EQ(f.layout.data_column, 4);
  EXPECT_EQ(f.opening_tag, "%0");
  EXPECT_EQ(f.citations, 2u);
  ASSERT_TRUE(f.by_tag);
  EXPECT_EQ(f.by_tag->layout.kind, TagLayout::Kind::kRefer);
  EXPECT_EQ(f.by_tag->labels, (std::vector<std::string>{"%T", "%A", "%D"}));
  const std::string report = SurveyReport(f, "x");
  EXPECT_NE(report.find("Layout     refer: tags of a percent sign and one character, data from "
                        "column 4\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("  records    2, each from a tag line to a blank line; refer layout\n"),
            std::string::npos)
      << report;
  // The form's rules cut the title's unindented continuation line: the
  // judge rates the lists that hold it, and the title whole in the other
  // record is still worth its place.
  ASSERT_TRUE(f.suggested);
  EXPECT_EQ(f.suggested->Labels, (std::vector<std::string>{"%0", "%A", "%T", "%D"}));
  EXPECT_EQ(f.trial.right, 1u);
  EXPECT_EQ(f.trial.field_whole[0], 1u);
  EXPECT_EQ(f.trial.wanted_whole, 5u);
  ASSERT_EQ(f.trial.warnings.size(), 1u);
  EXPECT_EQ(f.trial.warnings[0],
            "%T lost continuation lines in 1 row (row 1): they begin with neither a label nor a "
            "blank, so pass one leaves them out");
  EXPECT_TRUE(f.left_out.empty());
}

TEST(SurveyTest, ADataColumnTheFormCannotEndFieldsAtIsCautioned) {
  std::string text;
  for (int i = 0; i < 5; ++i) {
    text += "RECORDID- " + std::to_string(i) + "\nTITLE   - Title\nSOURCE  - S\n\n";
  }
  const SurveyFindings f = SurveyText(text);
  ASSERT_EQ(f.layout.data_column, 11);
  const std::string caution =
      "the form cannot convert this layout cleanly: with a data column of 11, only a line blank "
      "up to column 13 ends the last label's field, and pass one writes 12 blanks for a blank "
      "line, so with two labels or more every record from the first that reaches its last label "
      "runs into one row";
  const std::string report = SurveyReport(f, "x");
  EXPECT_NE(report.find("\n  caution: " + caution + "\n"), std::string::npos) << report;
  EXPECT_NE(SurveyJson(f, "x").find("\"form_caution\": \"" + caution + "\""), std::string::npos);
  // A data column of 10 is ended by pass one's blank lines: no caution.
  const SurveyFindings narrower = SurveyText("RECORD - 1\nTITLE  - T\n\nRECORD - 2\nTITLE  - T\n");
  ASSERT_EQ(narrower.layout.data_column, 10);
  EXPECT_EQ(SurveyReport(narrower, "x").find("caution"), std::string::npos);
  EXPECT_NE(SurveyJson(narrower, "x").find("\"form_caution\": null"), std::string::npos);
}

// Runs label lists that convert badly and checks that the survey names each kind of damage, the
// rows affected and the cause. The lists are given rather than searched for, because a search
// could settle on one without the fault.
TEST(SurveyTest, ExplainsEachFault) {
  // clang-format off
  struct Case {
    const char* name;
    std::string download;
    std::vector<std::string> labels;
    // Citations that convert right: none of three in the first case, and one of two in each of the
    // others. In the first, the unlisted AB spoils record 1, and record 2, which lacks SO, runs
    // into record 3.
    std::size_t right;
    std::vector<std::string> warnings;
  } cases[] = {
      {"the abstract's continuation joins the title; a citation without the last label runs on",
       "PMID- 1\nTI  - Title one\nAB  - Abstract one\n      goes on\nAU  - A1\nSO  - Source one\n\n"
       "PMID- 2\nTI  - Title two\nAU  - B1\n\n"
       "PMID- 3\nTI  - Title three\nAU  - C1\nSO  - Source three\n",
       {"PMID", "TI", "AU", "SO"}, 0,
       {"1 record ran into the row before (line 12): the record before lacked the last label SO, "
        "so it ran into the next one",
        "TI holds text of AB in 1 row (row 1): lines of tags that are not listed join the field "
        "before them; list them, or end the list before them",
        "AU lost a value in 1 row (row 2): the record ended, or a label further on took the "
        "field's place, before it"}},
      {"another tag between two authors: the second replaces the first",
       "PMID- 1\nTI  - T1\nAU  - A1\nAD  - Place\nAU  - A2\nSO  - S1\n\n"
       "PMID- 2\nTI  - T2\nAU  - B1\nSO  - S2\n",
       {"PMID", "TI", "AU", "SO"}, 1,
       {"AU kept only its last value in 1 row (row 1): after a skipped line, a continuation "
        "line or a missing label, a repeated tag replaces the field"}},
      {"labels of four characters leave no room for the indent",
       "PMID- 1\nTITL- Title one\n      goes on\nSORC- S1\n\nPMID- 2\nTITL- Title two\nSORC- S2\n",
       {"PMID", "TITL", "SORC"}, 1,
       {"TITL lost continuation lines in 1 row (row 1): pass one keeps indented lines only when "
        "the labels hold 4 blanks in a row: end the list with a shorter label"}},
      {"a continuation line right before the last label ends the record",
       "PMID- 1\nOWN - NLM\nTI  - Title one\n      goes on\nSO  - S1\n\n"
       "PMID- 2\nOWN - NLM\nTI  - Title two\nSO  - S2\n",
       {"PMID", "TI", "SO"}, 1,
       {"TI lost continuation lines in 1 row (row 1): the record or the field ended before them",
        "SO lost a value in 1 row (row 1): the record ended, or a label further on took the "
        "field's place, before it"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    MemorySource source(c.download);
    const SurveyFindings f = SurveyDownloadWithLabels(source, c.labels);
    EXPECT_EQ(f.trial.right, c.right) << c.name;
    EXPECT_EQ(f.trial.warnings, c.warnings) << c.name;
  }
}

// The records of the reading by tag of `bytes`.
std::uint64_t RecordsByTag(const std::string& bytes, const TagLayout& layout) {
  MemorySource source(bytes);
  DownloadText text(source);
  TagReader reader(text.reader(), layout, {});
  TaggedRecord record;
  while (reader.Next(record)) {
  }
  return reader.Counts().records;
}

TEST(SurveyTest, ReadingInPartsFindsTheSame) {
  // Every sample, a download that mixes line ends and ends in a Ctrl-Z in
  // its last part, and one whose later part meets more tags than the table
  // holds before its next opening line, read in one piece and in many small
  // parts.
  testing::TempDir dir;
  std::string mixed;
  for (int i = 0; i < 300; ++i) {
    const char* end = i % 3 == 0 ? "\r\n" : (i % 3 == 1 ? "\n" : "\r");
    mixed += "PMID- " + std::to_string(i) + end + "TI  - Title " + std::to_string(i) + end +
             "      more title" + end + "AU  - A" + end +
             (i % 7 == 0 ? "AU  - B" + std::string(end) : "") + "SO  - S" + end + end;
  }
  mixed += "\x1aPMID- 999\n";
  dir.WriteFile("mixed.txt", mixed);
  SurveyPlan plan;
  plan.parts_from = 0;
  plan.first_part = 2000;
  plan.min_part = 300;
  plan.max_parts = 7;
  std::string many_tags;
  for (int i = 0; i < 80; ++i) many_tags += "PMID- " + std::to_string(i) + "\nTI  - Title\n\n";
  // The first part ends where the tags begin.
  many_tags += "AB  - " + std::string(plan.first_part - many_tags.size() - 7, 'b') + "\n";
  // Appended in turn: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // literal + a temporary string.
  for (int i = 0; i < 300; ++i) {
    many_tags.append("X").append(std::to_string(100 + i)).append("- tag\n");
  }
  for (int i = 0; i < 11; ++i) {
    many_tags += "PMID- " + std::to_string(i) + "\nTI  - " + std::string(3000, 'a') + "\n\n";
  }
  dir.WriteFile("many-tags.txt", many_tags);
  // Refer records of 1 to 9 lines, some ended by a line of a tab and
  // blanks, some not opened by the opening tag.
  std::string refer;
  for (int i = 0; i < 200; ++i) {
    if (i % 4 != 3) refer += "%0 Journal Article\n";
    for (int n = 0; n < i % 9; ++n) refer += "%A Author " + std::to_string(n) + "\n";
    refer += "%T Title\n" + std::string(i % 5 == 0 ? " \t \n" : "\n");
  }
  dir.WriteFile("refer.txt", refer);
  std::vector<std::string> paths = {(dir.path() / "mixed.txt").string(),
                                    (dir.path() / "many-tags.txt").string(),
                                    (dir.path() / "refer.txt").string(),
                                    Fixture("wos-plaintext.txt"),
                                    Fixture("refer-two-openers.txt")};
  for (const auto& entry : fs::directory_iterator(CITEWELD_SAMPLES_DIR)) {
    if (entry.path().extension() != ".md") paths.push_back(entry.path().string());
  }
  for (const std::string& path : paths) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const SurveyFindings in_one_piece = SurveyText(bytes);
    const SurveyFindings in_parts = SurveyFile(path, plan);
    const std::string whole = SurveyJson(in_one_piece, "x");
    const std::string parts = SurveyJson(in_parts, "x");
    // The labels are tried on the first part only, so the suggestions may differ.
    EXPECT_EQ(parts.substr(0, parts.find("\"suggested\"")),
              whole.substr(0, whole.find("\"suggested\"")))
        << path;
    ASSERT_EQ(in_parts.by_tag.has_value(), in_one_piece.by_tag.has_value()) << path;
    if (!in_one_piece.by_tag) continue;
    // The records the reading by tag writes, counted however the file is cut.
    EXPECT_EQ(in_parts.by_tag->records, in_one_piece.by_tag->records) << path;
    EXPECT_EQ(in_one_piece.by_tag->records, RecordsByTag(bytes, in_one_piece.by_tag->layout))
        << path;
  }
}

}  // namespace
}  // namespace citeweld
