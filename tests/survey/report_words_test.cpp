// Pieces of the survey's report: counts grouped by thousands, and JSON
// strings that any name becomes.
#include "survey/report_words.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "survey/survey.h"

namespace citeweld {
namespace {

TEST(ReportWordsTest, CountsAreGroupedByThousandsWithoutALeadingComma) {
  struct Case {
    std::uint64_t n;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {99999, "99,999"},
      {312448, "312,448"},
      {999999, "999,999"},
      {1000000, "1,000,000"},
      {12345678901, "12,345,678,901"},
  };
  for (const Case& c : cases) EXPECT_EQ(report_words::Count(c.n), c.text) << c.n;
  // The size of the Web of Science sample, six digits, in its report.
  const std::string wos =
      (std::filesystem::path(CITEWELD_SAMPLES_DIR) / "wos-wosfile-50.txt").string();
  const std::string report = SurveyReport(SurveyFile(wos), "wos.txt");
  EXPECT_NE(report.find("\nSize       312,448 bytes, 5,424 lines; line ends LF 5,424\n"),
            std::string::npos)
      << report;
}

TEST(ReportWordsTest, JsonStringsEscapeWhatJsonRequires) {
  struct Case {
    const char* what;
    std::string text, json;
  } cases[] = {
      {"plain", "a.ris", "\"a.ris\""},
      {"a backslash and a quote", "C:\\dl\\\"x\".ris", "\"C:\\\\dl\\\\\\\"x\\\".ris\""},
      {"controls, DEL and a C1 control", "a\x01\x1f\x7f\xC2\x85",
       "\"a\\u0001\\u001f\\u007f\\u0085\""},
      {"a letter of two bytes at the end", "caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"a byte that is no UTF-8", "a\xFF", "\"a\\ufffd\""},
  };
  for (const Case& c : cases) EXPECT_EQ(report_words::JsonString(c.text), c.json) << c.what;
}

}  // namespace
}  // namespace citeweld
