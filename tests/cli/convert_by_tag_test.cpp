// `citeweld convert` reading by tag: every sample without options, several
// downloads into one output, the options of the reading, its refusals and
// its account, and downloads that can be read only once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/convert.h"
#include "cli/convert_run.h"
#include "files/message_words.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using testing::Convert;
using testing::CsvRows;
using testing::Ran;
using testing::Sample;
using testing::TempDir;

std::string Read(const std::string& path) {
  // Binary mode keeps CR LF and other bytes as they are in the file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ConvertByTagTest, OneValuePerLineInWebOfScience) {
  // In the second Web of Science record, all 24 authors, one per line.
  TempDir dir;
  ASSERT_EQ(Convert({"-l", "AU", Sample("wos-wosfile-50.txt"), "authors.csv"}).status, 0);
  const std::string second = CsvRows(dir.ReadFile("authors.csv"))[2][0];
  EXPECT_EQ(second.rfind("Kerrien, S; Alam-Faruque, Y; Aranda, B;", 0), 0u) << second;
  EXPECT_EQ(std::count(second.begin(), second.end(), ';'), 23) << second;
}

// -w, -c and --opener all given: no survey, the layout as the options say,
// and the same records and account as the layout the survey finds.
TEST(ConvertByTagTest, TheWholeLayoutGivenByOptionsReadsTheRecords) {
  struct Case {
    const char* sample;
    std::vector<std::string> layout;
    std::string tags;
    std::size_t records;
    std::string first;  // the first field of the first record
  } cases[] = {
      {"wos-wosfile-50.txt", {"-w", "2", "-c", "4", "--opener", "PT"}, "UT,TI", 50,
       "WOS:000220015600001"},
      {"medline-rispy-10records.txt", {"-w", "4", "-c", "7", "--opener", "PMID"}, "PMID,TI", 10,
       "30922926"},
      {"ris-scopus-bibx-cut.ris", {"-w", "4", "-c", "7", "--opener", "TY"}, "TY,TI", 43, "JOUR"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<std::string> args = c.layout;
    args.insert(args.end(), {"-l", c.tags, Sample(c.sample), "out.csv"});
    const Ran given = Convert(args);
    ASSERT_EQ(given.status, 0) << c.sample << ": " << given.err;
    EXPECT_EQ(given.err.find("using"), std::string::npos)
        << c.sample << ": no values from a survey";
    const std::string given_rows = dir.ReadFile("out.csv");
    const auto rows = CsvRows(given_rows);
    ASSERT_EQ(rows.size(), c.records + 1) << c.sample << ": a header and one row per record";
    EXPECT_EQ(rows[1][0], c.first) << c.sample;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      EXPECT_FALSE(rows[r][1].empty()) << c.sample << ": the title of record " << r;
    }
    const Ran surveyed = Convert({"-l", c.tags, Sample(c.sample), "out.csv"});
    ASSERT_EQ(surveyed.status, 0) << c.sample << ": " << surveyed.err;
    EXPECT_TRUE(dir.ReadFile("out.csv") == given_rows)
        << c.sample << ": the rows of the survey's layout";
    EXPECT_EQ(surveyed.err.substr(surveyed.err.find('\n') + 1), given.err)
        << c.sample << ": the account after the line of values from the survey";
  }
}

// In the Web of Science layout every further line of C1 is an address of
// its own: joined like repeated values in CSV, a list in JSON Lines.
TEST(ConvertByTagTest, OneAddressPerLine) {
  TempDir dir;
  const std::string wos = Sample("wos-wosfile-50.txt");
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string first;  // the first record's row or line
  } cases[] = {
      {"CSV", {"-l", "UT,C1"},
       "\"WOS:000220015600001\",\"Univ Michigan, Dept Sociol, Ann Arbor, MI 48104 USA.; Stanford "
       "Univ, Stanford, CA 94305 USA.\"\r\n"},
      {"JSON Lines", {"-l", "UT,C1", "--format", "jsonl"},
       "{\"UT\": \"WOS:000220015600001\", \"C1\": [\"Univ Michigan, Dept Sociol, Ann Arbor, MI "
       "48104 USA.\", \"Stanford Univ, Stanford, CA 94305 USA.\"]}\n"},
      {"JSON Lines without a survey: the opener's family says C1 is a list",
       {"-l", "UT,C1", "-w", "2", "-c", "4", "--opener", "PT", "--format", "jsonl"},
       "{\"UT\": \"WOS:000220015600001\", \"C1\": [\"Univ Michigan, Dept Sociol, Ann Arbor, MI "
       "48104 USA.\", \"Stanford Univ, Stanford, CA 94305 USA.\"]}\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-q", "--no-header", wos, "out.txt"});
    ASSERT_EQ(Convert(args).status, 0) << c.what;
    const std::string out = dir.ReadFile("out.txt");
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), c.first) << c.what;
  }
}

TEST(ConvertByTagTest, SeveralDownloadsGoIntoOneOutputUnderOneHeader) {
  TempDir dir;
  dir.WriteFile("a.txt", "PMID- 1\nTI  - One\n\nPMID- 2\nTI  - Two\n");
  dir.WriteFile("b.txt", "PMID- 3\nTI  - Three\nAU  - X\n");
  const Ran run = Convert({"-l", "PMID,TI,AU", "a.txt", "b.txt", "both.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.ReadFile("both.csv"),
            "\"PMID\",\"TI\",\"AU\"\r\n\"1\",\"One\",\"\"\r\n\"2\",\"Two\",\"\"\r\n"
            "\"3\",\"Three\",\"X\"\r\n");
  EXPECT_NE(run.err.find("citeweld: 3 records written to both.csv, each field its tag's whole text\n"
                         "citeweld: records per download: a.txt 2, b.txt 1\n"),
            std::string::npos)
      << run.err;
}

TEST(ConvertByTagTest, OptionsOfTheReading) {
  TempDir dir;
  dir.WriteFile("d.txt",
                "PMID- 1\nTI  - A \"quoted\" title\nAU  - X\nAU  - Y\n\nPMID- 2\nTI  - B\nAU  - Z\n");

  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {"tags separated by blanks, another joiner, no header",
       {"-q", "-l", "TI AU", "--join", " | ", "--no-header"},
       "\"A \"\"quoted\"\" title\",\"X | Y\"\r\n\"B\",\"Z\"\r\n"},
      {"JSON Lines: a tag that repeats is a list in every record",
       {"-q", "-l", "PMID,AU", "--format", "jsonl"},
       "{\"PMID\": \"1\", \"AU\": [\"X\", \"Y\"]}\n{\"PMID\": \"2\", \"AU\": [\"Z\"]}\n"},
      {"JSON Lines without a survey: the lists of the opener's family",
       {"-q", "-l", "PMID,AU", "-w", "4", "-c", "7", "--opener", "PMID", "--format=jsonl"},
       "{\"PMID\": \"1\", \"AU\": [\"X\", \"Y\"]}\n{\"PMID\": \"2\", \"AU\": [\"Z\"]}\n"},
      {"JSON Lines without a survey or a family: every tag a list",
       {"-q", "-l", "TI,AU", "-w", "4", "-c", "7", "--opener", "TI", "--format=jsonl"},
       "{\"TI\": [\"A \\\"quoted\\\" title\"], \"AU\": [\"X\", \"Y\"]}\n"
       "{\"TI\": [\"B\"], \"AU\": [\"Z\"]}\n"},
      {"a given opening tag: records from AU to AU", {"-q", "-l", "TI", "--opener", "AU"},
       "\"TI\"\r\n\"\"\r\n\"B\"\r\n\"\"\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"d.txt", "out.txt"});
    const Ran run = Convert(args);
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(dir.ReadFile("out.txt"), c.output) << c.what;
  }

}

TEST(ConvertByTagTest, RefusalsOfTheReadingByTag) {
  TempDir dir;
  dir.WriteFile("d.txt", "PMID- 1\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--form-rules", "--opener", "PMID", "d.txt", "o.csv"},
       "--opener: is for the reading by tag, not for --form-rules"},
      {{"--form-rules", "--format", "jsonl", "d.txt", "o.csv"},
       "--format: is for the reading by tag, not for --form-rules"},
      {{"--form-rules", "d.txt", "d.txt", "o.csv"}, "convert: too many operands: \"o.csv\""},
      {{"--format", "xml", "d.txt", "o.csv"}, "--format: \"xml\" is none of csv, jsonl and ris"},
      {{"--encoding", "latin1", "d.txt", "o.csv"},
       "--encoding: \"latin1\" is neither utf-8 nor windows-1252"},
      {{"-l", "TI", "--fields", "title", "d.txt", "o.csv"},
       "--fields: goes with named fields, and -l reads by tag: give one of them"},
      {{"-l", "TI", "--format", "ris", "d.txt", "o.csv"},
       "--format: ris needs the named fields, and -l reads by tag"},
      {{"--fields", "title,title", "d.txt", "o.csv"}, "--fields: field \"title\" is listed twice"},
      {{"--form-rules", "--fields", "title", "d.txt", "o.csv"},
       "--fields: is for the reading by tag, not for --form-rules"},
      {{"-l", "TI,AU,TI", "d.txt", "o.csv"}, "-l/--labels: tag \"TI\" is listed twice"},
      {{"-l", " , ", "d.txt", "o.csv"}, "-l/--labels: no tags"},
      // Names that no layout can hold as tags, so no column of the output
      // would ever be filled: lower case, a blank inside, odd bytes.
      {{"-l", "TI,au", "d.txt", "o.csv"},
       "-l/--labels: \"au\" is not a tag: a capital letter and capitals or digits, or % and one "
       "character"},
      {{"-l", "TI,%", "d.txt", "o.csv"},
       "-l/--labels: \"%\" is not a tag: a capital letter and capitals or digits, or % and one "
       "character"},
      {{"-l", "T\xC3", "d.txt", "o.csv"},
       "-l/--labels: $'T\\303' is not a tag: a capital letter and capitals or digits, or % and one "
       "character"},
      {{"--opener", "1A", "d.txt", "o.csv"},
       "--opener: \"1A\" is not a tag: a capital letter and capitals or digits, or % and one "
       "character"},
      {{"-w", "4", "-c", "5", "d.txt", "o.csv"},
       "-c/--data-column: column 5 leaves no room for the tags of length 4 and a blank"},
      // The limits at their edges (a tag has at least one character).
      {{"-w", "0", "-l", "TI", "d.txt", "o.csv"},
       "-w/--label-length: \"0\" is not a number from 1 to 12"},
      {{"-w", "13", "-l", "TI", "d.txt", "o.csv"},
       "-w/--label-length: \"13\" is not a number from 1 to 12"},
      {{"-c", "29", "-l", "TI", "d.txt", "o.csv"},
       "-c/--data-column: \"29\" is not a number from 1 to 28"},
      {{"-w", "12", "-c", "13", "-l", "TI", "d.txt", "o.csv"},
       "-c/--data-column: column 13 leaves no room for the tags of length 12 and a blank"},
      {{"-", "-", "o.csv"}, "convert: standard input (\"-\") can be read only once"},
      {{"-w", "2", "--opener", "PMID", "d.txt", "o.csv"},
       "--opener: \"PMID\" is longer than the tag column -w 2: no line can begin with it"},
      {{"-w", "2", "-l", "TI,PMID", "d.txt", "o.csv"},
       "-l/--labels: \"PMID\" is longer than the tag column -w 2: no line can begin with it"},
  };
  for (const Case& c : cases) {
    const Ran run = Convert(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "citeweld: " + c.message);
    EXPECT_FALSE(dir.Exists("o.csv")) << c.message;
  }
}

TEST(ConvertByTagTest, DownloadsThatOnceReadWrong) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string one = bom + "TY  - JOUR\nTI  - One\nAU  - C, D\nER  - \n";
  // clang-format off
  struct Case {
    const char* what;
    std::string download;
    std::vector<std::string> options;
    std::string output;
    std::string account;  // a line the account must hold ("" none)
  } cases[] = {
      {"RIS opens at TY, though abstracts run over blank lines and AU starts more blocks",
       "TY  - JOUR\nAB  - First paragraph one.\n\nSecond paragraph one.\nAU  - Marsh, A\nTI  - Title one\n"
       "ER  - \nTY  - JOUR\nAB  - First paragraph two.\n\nSecond paragraph two.\nAU  - Okafor, B\n"
       "AU  - Chen, L\nTI  - Title two\nER  - \nTY  - JOUR\nTI  - Title three\nAU  - Novak, P\nER  - \n",
       {"--fields", "title,authors,abstract"},
       "\"title\",\"authors\",\"abstract\"\r\n"
       "\"Title one\",\"Marsh, A\",\"First paragraph one. Second paragraph one.\"\r\n"
       "\"Title two\",\"Okafor, B; Chen, L\",\"First paragraph two. Second paragraph two.\"\r\n"
       "\"Title three\",\"Novak, P\",\"\"\r\n", ""},
      {"downloads joined with cat, each with its byte-order mark", one + one + one, {"-l", "TI"},
       "\"TI\"\r\n\"One\"\r\n\"One\"\r\n\"One\"\r\n",
       "citeweld: 2 lines begin with a byte-order mark (downloads joined into one?), not taken as "
       "text\n"},
      {"ER is a plain tag in MEDLINE, which has no end tag",
       "PMID- 1\nER  - Erratum in: J Ecol. 1999\nTI  - One\n\nPMID- 2\nTI  - Two\n",
       {"-l", "PMID,ER,TI"},
       "\"PMID\",\"ER\",\"TI\"\r\n\"1\",\"Erratum in: J Ecol. 1999\",\"One\"\r\n\"2\",\"\",\"Two\"\r\n", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    TempDir dir;
    dir.WriteFile("d.txt", c.download);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"d.txt", "out.csv"});
    const Ran run = Convert(args);
    ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(dir.ReadFile("out.csv"), c.output) << c.what;
    if (!c.account.empty()) {
      EXPECT_NE(run.err.find(c.account), std::string::npos) << c.what << "\n" << run.err;
    }
  }
}

TEST(ConvertByTagTest, AnOpenerThatNoLineCarriesFailsAndKeepsTheOutput) {
  TempDir dir;
  dir.WriteFile("d.txt", "PMID- 1\nTI  - A\n\nPMID- 2\nTI  - B\n");
  dir.WriteFile("out.csv", "the user's table\n");
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--opener", "XX"}, {"-l", "TI", "--opener", "XX"}}) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"d.txt", "out.csv"});
    const Ran run = Convert(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("citeweld: d.txt: no record begins with XX; nothing was written\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(dir.ReadFile("out.csv"), "the user's table\n");
  }
}

TEST(ConvertByTagTest, OptionLimitsAtTheirEdgesAreAccepted) {
  TempDir dir;
  dir.WriteFile("d.txt", "PMID- 1\nTI  - A\n\nPMID- 2\nTI  - B\n");
  for (const std::vector<std::string>& limits : std::vector<std::vector<std::string>>{
           {"-w", "12", "-c", "14"}, {"-c", "28"}, {"-w", "12", "-c", "28"}}) {
    std::vector<std::string> args = limits;
    args.insert(args.end(), {"-q", "-l", "PMID,TI", "d.txt", "o.csv"});
    const Ran run = Convert(args);
    EXPECT_EQ(run.status, 0) << Joined(limits, ",") << ": " << run.err;
    EXPECT_EQ(dir.ReadFile("o.csv"), "\"PMID\",\"TI\"\r\n\"1\",\"A\"\r\n\"2\",\"B\"\r\n")
        << Joined(limits, ",");
  }
}

// The download has one example of each kind of loss: "SEARCH 1" lies before the first record,
// "Page 2" follows a blank line inside one, and MH, with values x, y and z, is not listed. The
// second record has neither TI nor AU, while PMID is in both and so is not mentioned.
TEST(ConvertByTagTest, TheAccountSaysWhatWasLeftOut) {
  TempDir dir;
  dir.WriteFile("d.txt",
                "SEARCH 1\n\nPMID- 1\nTI  - A\nMH  - x\nMH  - y\n\nPage 2\nAU  - B\n\n"
                "PMID- 2\nMH  - z\n");
  const Ran run = Convert({"-l", "PMID,TI,AU", "d.txt", "out.csv"});
  ASSERT_EQ(run.status, 0);
  // The first line of the messages is skipped, and everything after it must match to the end, so
  // an extra line in the account fails the test.
  EXPECT_EQ(run.err.substr(run.err.find('\n') + 1),
            "citeweld: 2 records written to out.csv, each field its tag's whole text\n"
            "citeweld: 1 line outside records passed over (before the first record, or after an "
            "end tag)\n"
            "citeweld: 1 untagged line after a blank line left out: a blank line ends a value in "
            "records without an end tag\n"
            "citeweld: tags left out: MH (3 values); list them with -l to keep them\n"
            "citeweld: records without a value: TI in 1 record, AU in 1 record\n");
}

// Runs `convert` on a download that a writer thread feeds through a FIFO.
std::string ThroughFifo(const std::vector<std::string>& options, const std::string& text) {
  TempDir dir;
  ::mkfifo("download.fifo", 0600);
  // Opening a FIFO for writing waits until someone opens it for reading. The writer therefore
  // needs its own thread, as on this one it would wait for a conversion that has not begun.
  std::thread writer([&] {
    std::ofstream out("download.fifo", std::ios::binary);
    out << text;
  });
  std::vector<std::string> args = options;
  args.insert(args.end(), {"download.fifo", "out.csv"});
  const Ran run = Convert(args);
  // The thread uses text by reference and must be joined before this function returns.
  writer.join();
  EXPECT_EQ(run.status, 0) << run.err;
  // Read while dir still exists, since the output lies in it.
  return dir.ReadFile("out.csv");
}

// Without -w, -c and --opener the download has to be surveyed first, and a FIFO cannot be rewound
// for the conversion. Equal rows show that one reading served both, for the reading by tag and for
// the form's rules.
TEST(ConvertByTagTest, ADownloadThatCanBeReadOnceGivesTheSameRowsAsAFile) {
  const std::string text = Read(Sample("medline-biopython-2.txt"));
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{"-q"}, {"-q", "--form-rules"}}) {
    TempDir dir;
    dir.WriteFile("download.txt", text);
    std::vector<std::string> args = options;
    args.insert(args.end(), {"download.txt", "file.csv"});
    ASSERT_EQ(Convert(args).status, 0);
    // Taken into memory before ThroughFifo sets up a TempDir of its own.
    const std::string from_file = dir.ReadFile("file.csv");
    // Without this check, two empty outputs would pass as equal.
    EXPECT_FALSE(from_file.empty());
    EXPECT_EQ(ThroughFifo(options, text), from_file)
        << "surveyed and converted from one reading" << (options.size() > 1 ? ", form rules" : "");
  }
}

// A download of several chunks with what the chunks must agree on: a
// header, page headers after blank lines, every kind of line end, NUL
// bytes, tags left out, records longer than a chunk.
std::string LargeMedline() {
  // The text starts with the UTF-8 byte order mark, then has a header line and a blank line before
  // the first record.
  std::string text = "\xEF\xBB\xBFSEARCH RESULTS\r\n\r\n";
  const char* ends[] = {"\n", "\r\n", "\r"};
  for (int i = 0; i < 6000; ++i) {
    // The line end changes with each record: LF for record 0, CR LF for 1, a lone CR for 2, then
    // LF again.
    const char* end = ends[i % 3];
    // Every fifth record carries a NUL at the end of its wrapped title, built by count because
    // appending the literal "\0" would add nothing. The abstract is 400000 characters in records
    // 0, 1000 and so on up to 5000, and 100 to 149 in the others. Its letter changes from record
    // to record, so text that ends up in the wrong row shows.
    text += "PMID- " + std::to_string(i) + end + "TI  - Title " + std::to_string(i) + end +
            "      wrapped" + std::string(i % 5 == 0 ? 1 : 0, '\0') + end + "AU  - A" + end +
            "LA  - eng" + end + "AB  - " +
            std::string(i % 1000 == 0 ? 400000 : 100 + i % 50, static_cast<char>('a' + i % 26)) +
            end;
    // A blank line followed by an indented page header, which must not be added to the abstract
    // before it. As a blank line ends the value, this depends on state that may have to carry
    // across the border of a chunk.
    if (i % 97 == 0) text += std::string(end) + "   Page " + std::to_string(i) + end;
  }
  return text;
}

// Converts `text` as download.txt: a file, or a FIFO of that name that a
// thread writes into.
Ran ConvertDownload(const std::vector<std::string>& options, const std::string& text, bool fifo,
                    std::string& output) {
  TempDir dir;
  // Starts no thread by itself. It stays empty for a plain file and is joined below only if the
  // FIFO branch filled it.
  std::thread writer;
  if (fifo) {
    ::mkfifo("download.txt", 0600);
    writer = std::thread([&] {
      std::ofstream out("download.txt", std::ios::binary);
      out << text;
    });
  } else {
    dir.WriteFile("download.txt", text);
  }
  std::vector<std::string> args = options;
  args.insert(args.end(), {"download.txt", "out.csv"});
  const Ran run = Convert(args);
  if (writer.joinable()) writer.join();
  // Handed back through the parameter before dir goes out of scope, so the caller can compare two
  // runs after their folders are gone.
  output = dir.ReadFile("out.csv");
  return run;
}

TEST(ConvertByTagTest, AFileReadInChunksGivesTheRowsAndAccountOfOneReading) {
  const std::string medline = LargeMedline();
  for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
           {"-l", "PMID,TI,AB", "-w", "4", "-c", "7", "--opener", "PMID"},
           {"-l", "PMID,AU,TI"},
           {},
           {"--format", "jsonl"}}) {
    std::string in_chunks, in_one_reading;
    const Ran chunked = ConvertDownload(options, medline, false, in_chunks);
    const Ran once = ConvertDownload(options, medline, true, in_one_reading);
    ASSERT_EQ(chunked.status, 0) << chunked.err;
    ASSERT_EQ(once.status, 0) << once.err;
    EXPECT_TRUE(in_chunks == in_one_reading) << "the output with options " << Joined(options, ",");
    EXPECT_EQ(chunked.err, once.err) << "the account with options " << Joined(options, ",");
    EXPECT_NE(chunked.err.find("citeweld: 6000 records written"), std::string::npos) << chunked.err;
  }
}

}  // namespace
}  // namespace citeweld
