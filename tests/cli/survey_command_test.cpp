// `citeweld survey` as a command: its messages, statuses, the report and
// the JSON it prints, and standard input.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/survey_command.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

namespace fs = std::filesystem;

// Calls the survey command inside the test process and compares its status, standard output and
// standard error with literal text. Survey is the one path to RunSurvey: it captures both streams
// and hands their texts back in out and err. The downloads are a shipped sample or files written
// into a temporary directory; names such as d.ris are relative, so they resolve only while that
// directory is the current one.
std::string Sample(const std::string& name) {
  return (fs::path(CITEWELD_SAMPLES_DIR) / name).string();
}

// Runs `citeweld survey ARGS`; returns the status, with what it printed.
int Survey(const std::vector<std::string>& args, std::string& out, std::string& err) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = RunSurvey(args);
  // Fetching the text also ends the capture. gtest allows one capturer for each stream at a time,
  // so both must be fetched before Survey can run again.
  out = ::testing::internal::GetCapturedStdout();
  err = ::testing::internal::GetCapturedStderr();
  return status;
}

// Status 2 means the command line was wrong, and the usage line follows the message or stands
// alone when there are no arguments. Status 1 means the named download could not be read, and no
// usage is shown.
TEST(SurveyCommandTest, StatusesAndMessages) {
  testing::TempDir dir;
  // A directory given as the download must yield error 75, apart from the missing file nosuch.txt
  // (53) and nodir/x.txt (76), whose parent directory is missing.
  fs::create_directory(dir.path() / "folder");
  const std::string usage = "usage: citeweld survey DOWNLOAD [--json]\n";
  // clang-format off
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{}, 2, usage},
      {{"--csv", "a.txt"}, 2, "citeweld: survey: unknown option --csv\n" + usage},
      {{"-jx", "a.txt"}, 2, "citeweld: survey: unknown option -jx\n" + usage},  // the whole word
      {{"--json=yes", "a.txt"}, 2, "citeweld: survey: unknown option --json=yes\n" + usage},
      {{"--", "-dash.txt"}, 1, "citeweld: -dash.txt: File Not Found (error 53)\n"},  // "--" ends options
      {{"a.txt", "b.txt"}, 2, "citeweld: survey: one download only\n" + usage},
      {{"nosuch.txt"}, 1, "citeweld: nosuch.txt: File Not Found (error 53)\n"},
      {{"folder"}, 1, "citeweld: folder: Invalid Path Name (error 75)\n"},
      {{"nodir/x.txt", "--json"}, 1, "citeweld: nodir/x.txt: Invalid Path Name (error 76)\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::string out, err;
    EXPECT_EQ(Survey(c.args, out, err), c.status) << c.err;
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(out, "") << c.err;
  }
  std::string out, err;
  EXPECT_EQ(Survey({"--help"}, out, err), 0);
  EXPECT_EQ(out, usage +
                     "\nTells what DOWNLOAD (\"-\": standard input) holds and how to convert it.\n\n"
                     "      --json                 the same facts as one JSON object, for scripts\n")
      << "the usage line and each option's help from their tables";
  EXPECT_EQ(err, "");
}

TEST(SurveyCommandTest, ReportAndJson) {
  const std::string path = Sample("medline-rispy-10records.txt");
  std::string out, err;
  ASSERT_EQ(Survey({path}, out, err), 0) << err;
  EXPECT_EQ(err, "");
  // rfind from position 0 can match only at the front, so this tests a prefix.
  EXPECT_EQ(out.rfind("Download   " + path + "\n", 0), 0u) << out;
  EXPECT_NE(out.find("Citations  10, each beginning with PMID\n"), std::string::npos) << out;
  EXPECT_NE(out.find("AU           88       10  100.0%              0    17\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("  citeweld convert --form-rules -w 4 -c 7 -l PMID,"), std::string::npos) << out;
  EXPECT_NE(out.find("tried on all 10 citations: 0 right"), std::string::npos) << out;
  // Five wanted fields in 10 citations make the top score 5 * 10 = 50. It counts fields held
  // whole, apart from the citations that come out right, which number 0 here.
  EXPECT_NE(out.find("\n  score 50 of 50, one for each field whole in a citation: title 10 of 10, "
                     "authors 10 of 10,\n    source 10 of 10, year 10 of 10, DOI 10 of 10\n"),
            std::string::npos)
      << out;

  ASSERT_EQ(Survey({"--json", path}, out, err), 0) << err;
  // Fragments rather than the whole object: several stop in mid-array, which leaves the rest of
  // the label and field lists free to vary.
  for (const char* key :
       {"\"lines\": 1136,", "\"line_ends\": {\"crlf\": 0, \"lf\": 1136, \"cr\": 0, \"none\": 0},",
        "\"bom\": false,", "\"utf8\": true,", "\"label_length\": 4,", "\"data_column\": 7,",
        "\"continuation_indent\": 6,", "\"opening_tag\": \"PMID\",", "\"citations\": 10,",
        "{\"tag\": \"AU\", \"lines\": 88, \"citations\": 10, \"continuation_lines\": 0, "
        "\"max_repeats\": 17}",
        "\"suggested\": {\"label_length\": 4, \"data_column\": 7, \"labels\": [\"PMID\", ",
        "\"citations_tried\": 10, \"citations_right\": 0, \"score\": 50, \"fields\": "
        "[{\"field\": \"title\", \"held\": 10, \"whole\": 10}, {\"field\": \"authors\", ",
        "\"left_out\": [], \"lacking\": [{\"tag\": \"AUID\", \"citations\": 6}], \"lists_tried\": ",
        "\"suggested_by_tag\": {\"opening_tag\": \"PMID\", \"end_tag\": null, \"records\": 10, "}) {
    EXPECT_NE(out.find(key), std::string::npos) << key << "\n" << out;
  }
  EXPECT_EQ(out.front(), '{');
  EXPECT_EQ(out.substr(out.size() - 2), "}\n");
}

// A field the suggestion leaves out: the report and the JSON say which list
// that holds it did best, and how.
TEST(SurveyCommandTest, WhatALeftOutFieldsBestListDid) {
  testing::TempDir dir;
  std::string text;
  for (int i = 0; i < 10; ++i) {
    text += "TY  - JOUR\nTI  - Title\nT2  - Journal\nPY  - 2001\n";
    for (int n = 0; n < 8; ++n) text.append("N").append(std::to_string(n)).append("  - note\n");
    text += "AU  - Marsh, A\nAU  - Okafor, B\nDO  - 10.1/" + std::to_string(i) + "\nER  - \n\n";
  }
  dir.WriteFile("d.ris", text);
  std::string out, err;
  ASSERT_EQ(Survey({"d.ris"}, out, err), 0) << err;
  // The position found is where the next search starts, so the best list must be reported after
  // the DOI's own entry; the number of lists tried is not pinned.
  const std::size_t left_out = out.find("\n  left out: DOI (DO): of ");
  ASSERT_NE(left_out, std::string::npos) << out;
  // The list TY TI T2 PY DO lacks AU, so each of the 10 citations holds four of the five wanted
  // fields whole: 4 * 10 = 40.
  EXPECT_NE(out.find(" lists tried that hold it, the best, TY TI T2 PY DO, scores 40, the DOI whole "
                     "in 10, and gets 10 of 10 right, but leaves out the authors\n",
                     left_out),
            std::string::npos)
      << out;
  ASSERT_EQ(Survey({"--json", "d.ris"}, out, err), 0) << err;
  EXPECT_NE(out.find("\"best_right\": 10, \"short_of\": \"leaves out the authors\", "
                     "\"best_labels\": [\"TY\", \"TI\", \"T2\", \"PY\", \"DO\"], "
                     "\"best_score\": 40, \"best_field_whole\": 10}"),
            std::string::npos)
      << out;
}

// A name holding a terminal's title sequence and a byte that is no UTF-8:
// quoted in the report and the messages, valid in the JSON.
TEST(SurveyCommandTest, NamesReachNoTerminalRawAndTheJsonStaysValid) {
  testing::TempDir dir;
  const std::string name = "a\x1b]0;x\x07\xff.txt";
  dir.WriteFile(name, "TY  - JOUR\nTI  - A\nAU  - B\nPY  - 2001\nER  -\n");
  struct Case {
    std::vector<std::string> args;
    // The quoted form gives the bytes in octal: 0x1b as 033, 0x07 as 007, 0xff as 377. The JSON
    // uses its own escapes for the two control characters and the replacement character, fffd, for
    // the byte that is no UTF-8.
    std::string printed;  // a line of what is printed
  } cases[] = {
      {{name}, "Download   $'a\\033]0;x\\007\\377.txt'\n"},
      {{name, "--json"}, "  \"download\": \"a\\u001b]0;x\\u0007\\ufffd.txt\",\n"},
      {{"no" + name}, "citeweld: $'noa\\033]0;x\\007\\377.txt': File Not Found (error 53)\n"},
  };
  for (const Case& c : cases) {
    std::string out, err;
    Survey(c.args, out, err);
    EXPECT_NE((out + err).find(c.printed), std::string::npos) << c.printed << "\n" << out << err;
    EXPECT_EQ((out + err).find_first_of("\x1b\x07\xff"), std::string::npos) << c.printed;
  }
}

TEST(SurveyCommandTest, StandardInput) {
  testing::TempDir dir;
  dir.WriteFile("in.txt", "TY  - JOUR\nTI  - A\nAU  - B\nPY  - 2001\nER  -\n");
  // Points the process's own stdin at the file, so that "-" reads it like a redirected input.
  // freopen returns null on failure, and the test then stops before surveying anything.
  std::FILE* saved = std::freopen((dir.path() / "in.txt").c_str(), "r", stdin);
  ASSERT_NE(saved, nullptr);
  std::string out, err;
  EXPECT_EQ(Survey({"-", "--json"}, out, err), 0) << err;
  EXPECT_NE(out.find("\"download\": \"-\","), std::string::npos) << out;
  EXPECT_NE(out.find("\"citations\": 1,"), std::string::npos) << out;
}

}  // namespace
}  // namespace citeweld
