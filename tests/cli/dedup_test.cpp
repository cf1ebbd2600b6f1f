// `citeweld convert --dedup`: one row per work, the kept row filled from
// its duplicates, the lists of groups and possible pairs, the account, and
// the refusals; the labelled set scored in tests/cli/dedup_peers_test.py.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/convert_run.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using testing::Convert;
using testing::CsvRows;
using testing::Ran;
using testing::TempDir;

// Every record shares its type, author and year (2004), so the records of a test differ just by
// id, title and `more`. `more` is either empty or whole lines that each end in a line feed,
// because the closing ER line follows it directly.
std::string Ris(const std::string& id, const std::string& title, const std::string& more) {
  return "TY  - JOUR\nID  - " + id + "\nTI  - " + title + "\nAU  - Marsh, Anna\nPY  - 2004\n" +
         more + "ER  - \n\n";
}

TEST(DedupTest, OneRowPerWorkFilledFromItsDuplicates) {
  TempDir dir;
  // The first database has neither DOI nor abstract; the second both, and
  // the work twice over.
  dir.WriteFile("a.ris", Ris("a1", "Tidal rhythms in the feeding of shore crabs.", "SP  - 201\nEP  - 209\n") +
                             Ris("a2", "Soil moisture in upland meadows", "SP  - 15\n"));
  // b1 has a1's title in other capitals and without the final full stop, and its pages end in the
  // short form, 9 for 209. As a1 has no DOI, the two can meet only through title, year, first
  // author and pages. b2 and b3 carry one DOI, written bare and as a link in capitals.
  dir.WriteFile("b.ris", Ris("b1", "Tidal Rhythms in the Feeding of Shore Crabs",
                             "SP  - 201\nEP  - 9\nDO  - 10.1000/crabs.1\nAB  - Crabs feed by the tide.\n") +
                             Ris("b2", "Counting bats with detectors", "DO  - 10.1000/bats\n") +
                             Ris("b3", "Counting bats with detectors.", "DO  - https://doi.org/10.1000/BATS\n"));
  const Ran run = Convert({"--dedup", "--fields", "id,title,pages,doi,abstract", "a.ris", "b.ris",
                           "out.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The a1 row keeps its own title and its end page 209, and takes just the two fields it lacked,
  // DOI and abstract, from b1. The a2 row shows that an empty field stays empty when no duplicate
  // can fill it.
  EXPECT_EQ(CsvRows(dir.ReadFile("out.csv")),
            (std::vector<std::vector<std::string>>{
                {"id", "title", "pages", "doi", "abstract"},
                {"a1", "Tidal rhythms in the feeding of shore crabs.", "201-209", "10.1000/crabs.1",
                 "Crabs feed by the tide."},
                {"a2", "Soil moisture in upland meadows", "15", "", ""},
                {"b2", "Counting bats with detectors", "", "10.1000/bats", ""}}))
      << "the first record of each work kept, in the downloads' order";
  // The groups are a1 with b1 and b2 with b3, so 5 records less 2 duplicates leave 3 rows. The 2
  // filled fields are a1's DOI and abstract; b2 had nothing to gain from b3.
  EXPECT_NE(run.err.find("citeweld: 5 records read, 3 rows written, one per work\n"
                         "citeweld: 2 duplicates removed in 2 groups: 1 same DOI, 1 title, year, "
                         "first author and pages\n"
                         "citeweld: 2 empty fields of kept rows filled from their duplicates\n"),
            std::string::npos)
      << run.err;
}

TEST(DedupTest, EachRowKeepsItsRecordsNumber) {
  TempDir dir;
  dir.WriteFile("d.ris", Ris("1", "Walking", "DO  - 10.1000/w\n") + Ris("2", "Walking", "DO  - 10.1000/w\n") +
                             Ris("3", "Balance", "DO  - 10.1000/b\n"));
  ASSERT_EQ(Convert({"-q", "--dedup", "--fields", "id,record", "d.ris", "out.csv"}).status, 0);
  // Record 2 is merged into record 1, yet the second row still says 3: the number is the record's
  // place in the download, not the row's place in the output.
  EXPECT_EQ(dir.ReadFile("out.csv"), "\"id\",\"record\"\r\n\"1\",\"1\"\r\n\"3\",\"3\"\r\n");
}

// In the first three cases title, year and first author agree, and one detail keeps the records
// apart: the DOI, the start page or the volume. The last case is the counterpart that must merge,
// so a rule that never merged anything would fail here too.
TEST(DedupTest, RecordsThatLookAlikeButDifferStayApart) {
  // clang-format off
  struct Case {
    const char* what;
    std::string first, second;
    // Counts the works expected, without the header row, hence the 1 added in the comparison
    // below.
    std::size_t rows;
  } cases[] = {
      {"different DOIs", Ris("1", "A trial of walking", "DO  - 10.1000/one\n"),
       Ris("2", "A trial of walking", "DO  - 10.1000/two\n"), 2},
      {"start pages that differ", Ris("1", "A trial of walking", "VL  - 3\nSP  - 10\n"),
       Ris("2", "A trial of walking", "VL  - 3\nSP  - 90\n"), 2},
      {"an erratum twice", Ris("1", "Erratum", "VL  - 3\n"), Ris("2", "Erratum", "VL  - 4\n"), 2},
      {"the same work, no DOI", Ris("1", "A trial of walking", "VL  - 3\nSP  - 10\n"),
       Ris("2", "A Trial of Walking.", "VL  - 3\nSP  - 10\n"), 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A fresh directory for each case, so that no case can read the out.csv of the one before.
    TempDir dir;
    dir.WriteFile("d.ris", c.first + c.second);
    const Ran run = Convert({"-q", "--dedup", "--fields", "id", "d.ris", "out.csv"});
    ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(CsvRows(dir.ReadFile("out.csv")).size(), c.rows + 1) << c.what;
  }
}

TEST(DedupTest, TheListsOfGroupsAndPossiblePairs) {
  TempDir dir;
  dir.WriteFile("a.ris", Ris("a1", "Walking after stroke", "VL  - 3\nSP  - 10\n") +
                             Ris("a2", "Balance training at home", "VL  - 5\nSP  - 7\n"));
  // b1 is a1 again; b2 is a2 but a year apart and in another volume:
  // alike, but not merged.
  dir.WriteFile("b.ris", Ris("b1", "Walking after stroke", "VL  - 3\nSP  - 10\n") +
                             "TY  - JOUR\nID  - b2\nTI  - Balance training at home\nAU  - Marsh, Anna\n"
                             "PY  - 2005\nVL  - 6\nSP  - 7\nER  - \n");
  const Ran run = Convert({"--dedup", "--duplicates", "groups.csv", "--possible", "pairs.csv",
                           "a.ris", "b.ris", "out.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Both members of a group are listed, the kept one first and under the same group number. The
  // record column starts again with each download, which is why b1 is record 1 as a1 is.
  EXPECT_EQ(dir.ReadFile("groups.csv"),
            "group,kept,download,record,id,title,year,doi,rule\r\n"
            "1,yes,\"a.ris\",1,\"a1\",\"Walking after stroke\",\"2004\",\"\",\"title, year, first "
            "author and pages\"\r\n"
            "1,no,\"b.ris\",1,\"b1\",\"Walking after stroke\",\"2004\",\"\",\"title, year, first "
            "author and pages\"\r\n");
  const std::string listed = dir.ReadFile("pairs.csv");
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // list begins with the header.
  EXPECT_EQ(listed.rfind("group,kept,download,record,id,title,year,doi,rule\r\n", 0), 0u) << listed;
  // The kept column is empty for both rows of a possible pair, since neither was merged into the
  // other. The shared 1 in front ties them together.
  EXPECT_NE(listed.find("1,,\"a.ris\",2,\"a2\",\"Balance training at home\",\"2004\""),
            std::string::npos)
      << listed;
  EXPECT_NE(listed.find("1,,\"b.ris\",2,\"b2\",\"Balance training at home\",\"2005\""),
            std::string::npos)
      << listed;
  EXPECT_NE(run.err.find("citeweld: the groups are listed in groups.csv\n"
                         "citeweld: 1 possible pair not merged, listed in pairs.csv\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(CsvRows(dir.ReadFile("out.csv")).size(), 4u) << "a1, a2 and b2";
}

TEST(DedupTest, StandardInputAmongTheDownloads) {
  TempDir dir;
  dir.WriteFile("a.ris", Ris("a1", "Walking after stroke", "DO  - 10.1000/w\n"));
  // The DOI differs from a1's in the case of one letter, which must not keep the two apart.
  dir.WriteFile("b.ris", Ris("b1", "Walking after stroke", "DO  - 10.1000/W\n"));
  // Standard input is the second download, for this run only.
  const int saved = ::dup(STDIN_FILENO);
  const int file = ::open("b.ris", O_RDONLY);
  // Checked before standard input is replaced, so a failure that ends the test here leaves the
  // test process with its own input.
  ASSERT_GE(file, 0);
  ::dup2(file, STDIN_FILENO);
  ::close(file);
  // The last argument is the output, so "-" stands here as the second download and reads b.ris
  // through the replaced descriptor.
  const Ran run = Convert({"-q", "--dedup", "--fields", "id", "a.ris", "-", "out.csv"});
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  // Asserted only after standard input is restored: a failed ASSERT returns from the test at once
  // and would skip the restoring for the tests that follow.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.ReadFile("out.csv"), "\"id\"\r\n\"a1\"\r\n");
}

TEST(DedupTest, RefusalsAndFailuresLeaveTheFilesAsTheyWere) {
  TempDir dir;
  // A sound download, so that each run fails for its options or its other files.
  dir.WriteFile("d.ris", Ris("1", "One", ""));
  struct Case {
    std::vector<std::string> args;
    // 2 where the options or names do not go together, 1 where a file cannot be opened.
    int status;
    std::string message;
  } cases[] = {
      {{"--dedup", "-l", "TI", "d.ris", "out.csv"}, 2,
       "citeweld: --dedup: finds works by their named fields, and -l reads by tag"},
      {{"--dedup", "--form-rules", "d.ris", "out.csv"}, 2,
       "citeweld: --dedup: is for the reading by tag, not for --form-rules"},
      {{"--duplicates", "g.csv", "d.ris", "out.csv"}, 2, "citeweld: --duplicates: goes with --dedup"},
      {{"--dedup", "--possible", "out.csv", "d.ris", "out.csv"}, 2,
       "citeweld: --possible: \"out.csv\" is the OUTPUT or a DOWNLOAD"},
      {{"--dedup", "--duplicates", "no/such/g.csv", "d.ris", "out.csv"}, 1,
       "citeweld: no/such/g.csv: Invalid Path Name (error 76)"},
      {{"--dedup", "--duplicates", "g.csv", "d.ris", "missing.ris", "out.csv"}, 1,
       "citeweld: missing.ris: File Not Found (error 53)"},
  };
  for (const Case& c : cases) {
    // Both files are written anew for every case, so damage done by one run cannot show up as the
    // failure of another.
    dir.WriteFile("out.csv", "the user's table\n");
    dir.WriteFile("g.csv", "the user's groups\n");
    const Ran run = Convert(c.args);
    EXPECT_EQ(run.status, c.status) << c.message << "\n" << run.err;
    // Compares only the first line of the messages; whatever follows it is left open.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message);
    EXPECT_EQ(dir.ReadFile("out.csv"), "the user's table\n") << c.message;
    // This matters most in the last case, where d.ris is readable and the second download is
    // missing: the list must stay untouched as well as the output.
    EXPECT_EQ(dir.ReadFile("g.csv"), "the user's groups\n") << c.message;
  }
}

}  // namespace
}  // namespace citeweld
