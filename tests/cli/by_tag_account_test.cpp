// The account of the reading by tag, figure by figure: what several
// downloads add up to, what it passes over and leaves out, and its warnings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/convert.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using testing::TempDir;

// The layout given whole, so that no survey runs and no line names its values.
const std::vector<std::string> kMedline = {"-w", "4", "-c", "7", "--opener", "PMID"};

// What convert writes to standard error, with the layout and `options`.
std::string Account(std::vector<std::string> options, const std::vector<std::string>& operands) {
  options.insert(options.begin(), kMedline.begin(), kMedline.end());
  options.insert(options.end(), operands.begin(), operands.end());
  CaptureStderr();
  const int status = RunConvert(options);
  const std::string err = GetCapturedStderr();
  EXPECT_EQ(status, 0) << err;
  return err;
}

TEST(ByTagAccountTest, FiguresOfSeveralDownloadsAddUpAndStandApart) {
  TempDir dir;
  // a.txt: 1 line outside records, 1 untagged line after a blank line,
  // MH 2 values, an AB line without text. b.txt: 3 and 2, MH 3.
  dir.WriteFile("a.txt",
                "SEARCH 1\n\nPMID- 1\nTI  - A\nMH  - x\nMH  - y\nAB  -\n\nPage 2\n");
  dir.WriteFile("b.txt",
                "SEARCH 2\nSEARCH 3\nSEARCH 4\n\nPMID- 2\nTI  - B\nMH  - z\n\nPage 3\n   more\n"
                "MH  - w\nMH  - v\n");
  EXPECT_EQ(Account({"-l", "PMID,TI"}, {"a.txt", "b.txt", "out.csv"}),
            "citeweld: 2 records written to out.csv, each field its tag's whole text\n"
            "citeweld: records per download: a.txt 1, b.txt 1\n"
            "citeweld: 4 lines outside records passed over (before the first record, or after an "
            "end tag)\n"
            "citeweld: 3 untagged lines after a blank line left out: a blank line ends a value in "
            "records without an end tag\n"
            "citeweld: tags left out: MH (5 values); list them with -l to keep them\n")
      << "no tag of 0 values is named";
  EXPECT_EQ(dir.ReadFile("out.csv"), "\"PMID\",\"TI\"\r\n\"1\",\"A\"\r\n\"2\",\"B\"\r\n");
}

TEST(ByTagAccountTest, WarningsOnlyPastTheirLimits) {
  const std::string long_cell =
      "citeweld: warning: 1 field holds more than 32,767 characters, more than a spreadsheet cell "
      "takes (the first in record 2); written whole\n";
  const std::string replaced =
      "citeweld: warning: 1 byte that is not UTF-8 became U+FFFD, so that every line is valid "
      "UTF-8\n";
  struct Case {
    const char* what;
    std::string second_title;  // the TI of record 2
    std::vector<std::string> options;
    std::string warning;  // the account's last line, or empty
  } cases[] = {
      {"a title of 32,767 characters", std::string(32767, 'x'), {}, ""},
      {"a title of 32,768 characters", std::string(32768, 'x'), {}, long_cell},
      {"a value that ends in a letter of two bytes", "Caf\xC3\xA9", {"--format", "jsonl"}, ""},
      {"a value that ends in the first byte of one, read as UTF-8", "Caf\xC3",
       {"--format", "jsonl", "--encoding", "utf-8"}, replaced},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.WriteFile("d.txt", "PMID- 1\nTI  - One\n\nPMID- 2\nTI  - " + c.second_title + "\n");
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"-l", "PMID,TI"});
    const std::string account = Account(options, {"d.txt", "out.txt"});
    const std::string last = account.substr(account.rfind('\n', account.size() - 2) + 1);
    EXPECT_EQ(last.find("warning"), c.warning.empty() ? std::string::npos : 10u)
        << c.what << ":\n" << account;
    if (!c.warning.empty()) {
      EXPECT_EQ(last, c.warning) << c.what;
    }
  }
}

}  // namespace
}  // namespace citeweld
