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

TagLayout Dash(int width, const char* opening, const char* end = "") {
  return {TagLayout::Kind::kDash, width, width + 3, opening, end};
}
TagLayout Blank(const char* opening, const char* end) {
  return {TagLayout::Kind::kBlank, 2, 4, opening, end};
}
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

TEST(JudgeTest, EmptyOnlyForRecordsThatLackTheTag) {
  const std::string download = "TY  - JOUR\nTI  - One\nT2  - J\nER  - \n\nTY  - JOUR\nTI  - Two\nER  - \n\n";
  const PassSettings settings({"TY", "TI", "T2", "ER"}, 4, 7);
  TextTruth truth(download, Dash(4, "TY", "ER"), TagsOfLabels(settings.LabelList));
  std::string work;
  const JudgeCounts counts = JudgeFormRules(download, settings, truth, work);
  EXPECT_EQ(counts.right, 2u);
  // An end tag's lines hold no text either.
  EXPECT_EQ(EmptyForLack(counts, settings), "T2 in 1 row, ER in 2 rows");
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
