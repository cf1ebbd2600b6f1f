// The judge: one made-up download for each fault the form's rules can
// make, with the judge's figures and its words, word for word.
#include "judge/judge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "judge/judge_run.h"
#include "judge/judge_words.h"
#include "judge/truth.h"

namespace citeweld {
namespace {

// The value starts three columns after the tag's width, past a dash and a blank: width 4 gives
// column 7, as in "TI  - One", and width 10 gives column 13, as in "LONGTAG1  - One".
TagLayout Dash(int width, const char* opening, const char* end = "") {
  return {TagLayout::Kind::kDash, width, width + 3, opening, end};
}
// Two columns of tag and one blank put the value in column 4, as in "PT J".
TagLayout Blank(const char* opening, const char* end) {
  return {TagLayout::Kind::kBlank, 2, 4, opening, end};
}
// The percent sign counts as part of the two-column tag, so in "%T Title one" the value starts in
// column 4.
TagLayout Refer() { return {TagLayout::Kind::kRefer, 2, 4, "%0", ""}; }

TEST(JudgeTest, EachFaultOfTheFormsRules) {
  // clang-format off
  struct Case {
    const char* fault;
    std::string download;
    TagLayout layout;                 // the truth's
    std::vector<std::string> labels;  // the form's, with its label length and data column
    int label_length, data_column;
    std::uint64_t rows, records, right, merged;
    std::vector<std::string> findings;
  } cases[] = {
      {"ER directly before TY: the next record joins the ER field",
       "TY  - JOUR\nTI  - One\nAU  - A\nER  - \nTY  - JOUR\nTI  - Two\nAU  - B\nER  - \n\n",
       Dash(4, "TY", "ER"), {"TY", "TI", "AU", "ER"}, 4, 7, 1, 2, 0, 1,
       {"1 record ran into the row before (line 5): the last label ER's field runs on until a "
        "blank line, and the next record began without one"}},
      {"a repeated tag after a skipped line replaces the field",
       "PMID- 1\nFAU - Marsh, Anne\nAU  - Marsh A\nFAU - Okafor, Ben\nAU  - Okafor BC\nTI  - T\nSO  - S\n\n",
       Dash(4, "PMID"), {"PMID", "AU", "TI", "SO"}, 4, 7, 1, 1, 0, 0,
       {"AU kept only its last value in 1 row (row 1): after a skipped line, a continuation "
        "line or a missing label, a repeated tag replaces the field"}},
      {"a repeated tag after a continuation line replaces the field",
       "TY  - JOUR\nTI  - A long\n      title\nAU  - Marsh, A\nAU  - Okafor, B\nPY  - 2001\nER  - \n\n",
       Dash(4, "TY", "ER"), {"TY", "TI", "AU", "PY", "ER"}, 4, 7, 1, 1, 0, 0,
       {"AU kept only its last value in 1 row (row 1): after a skipped line, a continuation "
        "line or a missing label, a repeated tag replaces the field"}},
      {"the last label before the end of a record ends it: the values after are lost",
       "PMID- 1\nTI  - T\nFAU - Marsh, Anne\nAU  - Marsh A\nFAU - Okafor, Ben\nAU  - Okafor BC\nSO  - S\n\n",
       Dash(4, "PMID"), {"PMID", "TI", "AU", "SO"}, 4, 7, 1, 1, 0, 0,
       {"AU lost a value in 1 row (row 1): the record ended, or a label further on took the "
        "field's place, before it",
        "SO lost a value in 1 row (row 1): the record ended, or a label further on took the "
        "field's place, before it"}},
      {"a last label of full length: continuation lines are left out",
       "PMID- 1\nTI  - Tidal rhythms\n      in crabs.\nAU  - A\nDCOM- 2001\n\n",
       Dash(4, "PMID"), {"PMID", "TI", "AU", "DCOM"}, 4, 7, 1, 1, 0, 0,
       {"TI lost continuation lines in 1 row (row 1): pass one keeps indented lines only when the "
        "labels hold 4 blanks in a row: end the list with a shorter label"}},
      {"indented text that matches inside the packed labels is named by its real tag",
       "PMID- 1\nTI  - T\nCI  - Copyright\n   Methods are ours.\nMH  - M\nAB  - A\n\n",
       Dash(4, "PMID"), {"PMID", "TI", "MH", "AB"}, 4, 7, 1, 1, 0, 0,
       {"TI holds text of CI in 1 row (row 1): lines of tags that are not listed join the field "
        "before them; list them, or end the list before them"}},
      {"a refer file: each row holds one record, whose last label takes the next tag's line",
       "%0 Journal Article\n%A Marsh, A\n%A Okafor, B\n%T Title one\n\n"
       "%0 Journal Article\n%A Lindqvist, E\n%T Title two\n\n",
       Refer(), {"%0", "%T", "%A"}, 2, 4, 2, 2, 0, 0,
       {"%T lost a value in 2 rows (rows 1, 2): the record ended, or a label further on took the "
        "field's place, before it",
        "%A holds text of %T in 2 rows (rows 1, 2): the record's fields are not in the labels' "
        "order there, or a record ran into this row"}},
      {"a Web of Science header is no record",
       "FN Export\nVR 1.0\nPT J\nAU Smith, J\nTI A title\nER\n\nPT J\nAU Doe, J\nTI Another\nER\n\nEF\n",
       Blank("PT", "ER"), {"PT", "AU", "TI", "ER"}, 2, 4, 2, 2, 2, 0, {}},
      {"a data column of 11 or more: no separator ends the last field",
       "LONGTAG1  - One\nOTHERTAG  - x\n\nLONGTAG1  - Two\nOTHERTAG  - y\n\n",
       Dash(10, "LONGTAG1"), {"LONGTAG1", "OTHERTAG"}, 10, 13, 1, 2, 0, 1,
       {"1 record ran into the row before (line 4): with a data column of 13, only a line blank up "
        "to column 15 ends the last label's field, and no blank line between records is that long"}},
      {"a data column of 11: no separator ends the last field either",
       "LONGTAG1- One\nOTHERTAG- x\n\nLONGTAG1- Two\nOTHERTAG- y\n\n",
       Dash(8, "LONGTAG1"), {"LONGTAG1", "OTHERTAG"}, 8, 11, 1, 2, 0, 1,
       {"1 record ran into the row before (line 4): with a data column of 11, only a line blank up "
        "to column 13 ends the last label's field, and no blank line between records is that long"}},
      {"a data column of 10: blank lines still end the last field",
       "LONGTG1- One\nOTHERTG- x\n\nLONGTG1- Two\nOTHERTG- y\n\n",
       Dash(7, "LONGTG1"), {"LONGTG1", "OTHERTG"}, 7, 10, 2, 2, 2, 0, {}},
      // Record 1 lacks the last label, so record 2 runs into its row;
      // record 3's last label runs on into record 4: one of each, and a
      // tie is told as the last label running on.
      {"as many records ran on after the last label as without it",
       "TY  - JOUR\nTI  - One\n\nTY  - JOUR\nTI  - Two\nER  - \n\n"
       "TY  - JOUR\nTI  - Three\nER  - \nTY  - JOUR\nTI  - Four\nER  - \n\n",
       Dash(4, "TY", "ER"), {"TY", "TI", "ER"}, 4, 7, 2, 4, 0, 2,
       {"2 records ran into the row before (lines 4, 11): the last label ER's field runs on until a "
        "blank line, and the next record began without one"}},
      // One indented and one unindented continuation line left out (the
      // last label is of full length): a tie is told as lines that begin
      // with neither a label nor a blank.
      {"as many continuation lines cut with an indent as without",
       "PMID- 1\nTI  - Tidal rhythms\n      in crabs\nof the coast.\nAU  - A\nDCOM- 2001\n\n",
       Dash(4, "PMID"), {"PMID", "TI", "AU", "DCOM"}, 4, 7, 1, 1, 0, 0,
       {"TI lost continuation lines in 1 row (row 1): they begin with neither a label nor a blank, "
        "so pass one leaves them out"}},
      // AU, LA and PT, which the record lacks, stand between TI and the last
      // label, so that the continuation lines do not end the row early.
      {"text of three tags not listed: all three named, most lines first",
       "PMID- 1\nTI  - Title\nAB  - a\n      ab\nCI  - c\n      ci\n      ci\n"
       "MH  - m\n      mh\n      mh\n      mh\nSO  - S\n\n",
       Dash(4, "PMID"), {"PMID", "TI", "AU", "LA", "PT", "SO"}, 4, 7, 1, 1, 0, 0,
       {"TI holds text of MH, CI, AB in 1 row (row 1): lines of tags that are not listed join the "
        "field before them; list them, or end the list before them"}},
      {"text of four tags not listed: three named and more",
       "PMID- 1\nTI  - Title\nAB  - a\n      ab\nCI  - c\n      ci\n"
       "MH  - m\n      mh\nOT  - o\n      ot\nSO  - S\n\n",
       Dash(4, "PMID"), {"PMID", "TI", "AU", "LA", "PT", "SO"}, 4, 7, 1, 1, 0, 0,
       {"TI holds text of AB, CI, MH and more in 1 row (row 1): lines of tags that are not listed "
        "join the field before them; list them, or end the list before them"}},
      // The ER field runs on into record 2, whose lines hold no text: every
      // field of row 1 is whole, but the row holds record 2's lines.
      {"a row that holds lines of the next record is not right",
       "TY  - JOUR\nTI  - One\nER  - \nTY  -\nER  - \n\n",
       Dash(4, "TY", "ER"), {"TY", "TI", "ER"}, 4, 7, 1, 2, 0, 1,
       {"1 record ran into the row before (line 4): the last label ER's field runs on until a "
        "blank line, and the next record began without one"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const PassSettings settings(c.labels, c.label_length, c.data_column);
    TextTruth truth(c.download, c.layout, TagsOfLabels(settings.LabelList));
    std::string work;
    const JudgeCounts counts = JudgeFormRules(c.download, settings, truth, work);
    EXPECT_EQ(counts.rows, c.rows) << c.fault;
    EXPECT_EQ(counts.records, c.records) << c.fault;
    EXPECT_EQ(counts.right, c.right) << c.fault;
    EXPECT_EQ(counts.merged, c.merged) << c.fault;
    EXPECT_EQ(JudgeFindings(counts, settings), c.findings) << c.fault;
  }
}

// Only the first records asked for are judged; the one after is read for
// the rows that run into it, but counts for nothing.
TEST(JudgeTest, JudgesOnlyTheFirstRecordsAskedFor) {
  // Record 1 lacks the last label SO: record 2 runs into its row.
  const std::string download =
      "PMID- 1\nTI  - One\n\nPMID- 2\nTI  - Two\nSO  - S\n\nPMID- 3\nTI  - Three\nSO  - S\n\n";
  const PassSettings settings({"PMID", "TI", "SO"}, 4, 7);
  struct Case {
    std::size_t first;
    std::uint64_t records, right, merged;
    std::size_t findings;
  } cases[] = {
      // Record 2 ran into row 1 but is not judged; its lines there are
      // another record's, not text foreign to record 1.
      {1, 1, 0, 0, 0},
      {2, 2, 0, 1, 1},
      {3, 3, 1, 1, 1},
      {static_cast<std::size_t>(-1), 3, 1, 1, 1},
  };
  for (const Case& c : cases) {
    TextTruth truth(download, Dash(4, "PMID"), TagsOfLabels(settings.LabelList));
    std::string work;
    JudgedRun run;
    run.records = c.first;
    const JudgeCounts counts = JudgeFormRules(download, settings, truth, work, run);
    EXPECT_EQ(counts.records, c.records) << "the first " << c.first;
    EXPECT_EQ(counts.right, c.right) << "the first " << c.first;
    EXPECT_EQ(counts.merged, c.merged) << "the first " << c.first;
    EXPECT_EQ(counts.rows, 2u) << "the first " << c.first;
    EXPECT_EQ(JudgeFindings(counts, settings).size(), c.findings) << "the first " << c.first;
  }
}

TEST(JudgeTest, EmptyOnlyForRecordsThatLackTheTag) {
  // The first record has all four tags and the second lacks T2. The blank line after each ER ends
  // its field, so the records stay apart, unlike in the first case of the test above.
  const std::string download = "TY  - JOUR\nTI  - One\nT2  - J\nER  - \n\nTY  - JOUR\nTI  - Two\nER  - \n\n";
  const PassSettings settings({"TY", "TI", "T2", "ER"}, 4, 7);
  TextTruth truth(download, Dash(4, "TY", "ER"), TagsOfLabels(settings.LabelList));
  std::string work;
  const JudgeCounts counts = JudgeFormRules(download, settings, truth, work);
  // The second row counts as right although its T2 is empty, because the record has no T2 to lose.
  EXPECT_EQ(counts.right, 2u);
  // An end tag's lines hold no text either.
  EXPECT_EQ(EmptyForLack(counts, settings), "T2 in 1 row, ER in 2 rows");
  // A field that is empty because its record lacks the tag is reported by EmptyForLack alone and
  // must not appear as a fault as well.
  EXPECT_TRUE(JudgeFindings(counts, settings).empty());
}

}  // namespace
}  // namespace citeweld

namespace citeweld {
namespace {

// Fields counted whole record by record: a field of two labels counts once
// where both are whole and where one is, a record without the tag not at
// all.
TEST(JudgeTest, FieldsWholeRecordByRecord) {
  const std::string download =
      "PT J\nAU Marsh, A\nAF Marsh, Anne\nTI One\nER\n\n"            // both authors' tags whole
      "PT J\nAU Lee, C\nAF Lee, Chris\nER\n\n"                       // no title
      "PT J\nAU Roy, D\nTI Three\nAU Roy, Dan\nAF Roy, Dan\nER\n\n";  // AU replaced, AF whole
  const PassSettings settings({"PT", "AU", "AF", "TI", "ER"}, 2, 4);
  TextTruth truth(download, Blank("PT", "ER"), TagsOfLabels(settings.LabelList));
  JudgedRun run;
  run.field_of_label = {-1, 1, 1, 0, -1};  // the title is field 0, the authors field 1
  run.fields = 2;
  std::string work;
  const JudgeCounts counts = JudgeFormRules(download, settings, truth, work, run);
  EXPECT_EQ(counts.fields_whole, (std::vector<std::uint64_t>{2, 3}));
  EXPECT_EQ(counts.labels[1].whole, 2u);
  EXPECT_EQ(counts.labels[2].whole, 3u);
}

}  // namespace
}  // namespace citeweld
