// `citeweld convert` in named fields: the common table of every sample,
// several layouts in one table, the rewritten values at their edges, the
// Windows-1252 reading, RIS read back, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/convert_run.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using testing::Convert;
using testing::CsvRows;
using testing::Ran;
using testing::Sample;
using testing::TempDir;

// The columns convert writes when no fields are named, in this order. The abstract is at index 9,
// which the checks below rely on.
const std::vector<std::string> kCommon = {"id",     "title",  "authors", "year",  "source",
                                          "volume", "issue",  "pages",   "doi",   "abstract"};

// Converts each sample with default options and compares chosen rows with values known beforehand,
// so one table is checked over Medline, RIS and Web of Science downloads.
TEST(CommonFieldsTest, EverySampleGivesTheCommonTable) {
  struct Row {
    // Serves directly as the index into the rows read back, since the header is row 0.
    std::size_t row;  // from 1, after the header
    // Nine values in the order of kCommon. An empty one demands an empty cell, as for the id of
    // the RIS samples.
    std::vector<std::string> fields;  // the common fields but the abstract
    // Only the start is compared, to keep the cases short. Empty means that the record has no
    // abstract.
    std::string abstract_start;
  };
  // Written out by hand from the downloads.
  // clang-format off
  struct Case {
    const char* sample;
    std::size_t records;
    std::vector<Row> rows;
  } cases[] = {
      {"medline-biopython-1.txt", 1,
       {{1, {"12230038", "The Bio* toolkits--a brief overview.", "Mangalam, Harry", "2002",
             "Briefings in bioinformatics", "3", "3", "296-302", ""},
         "Bioinformatics research is often difficult"}}},
      {"medline-biopython-2.txt", 4,
       {{1, {"16403221", "A high level interface to SCOP and ASTRAL implemented in python.",
             "Casbon, James A; Crooks, Gavin E; Saqi, Mansoor A S", "2006", "BMC bioinformatics", "7",
             "", "10", "10.1186/1471-2105-7-10"},
         "BACKGROUND: Benchmarking algorithms"},
        {2, {"16377612",
             "GenomeDiagram: a python package for the visualization of large-scale genomic data.",
             "Pritchard, Leighton; White, Jennifer A; Birch, Paul R J; Toth, Ian K", "2006",
             "Bioinformatics (Oxford, England)", "22", "5", "616-617", "10.1093/bioinformatics/btk021"},
         "SUMMARY: We present GenomeDiagram"}}},
      {"medline-rayyan-crlf.nbib", 10,
       {{1, {"29952495", "Breast cancer: basics, screening, diagnostics and treatment.",
             "W\xC3\xB6rmann, Bernhard", "2017", "Medizinische Monatsschrift fur Pharmazeuten", "40",
             "2", "55-64", ""},
         "Breast cancer is by far"}}},
      {"medline-rispy-10records.txt", 10,
       {{1, {"30922926", "Time lapse: A glimpse into prehistoric genomics.",
             "Griffin, Darren K; Larkin, Denis M; O'Connor, Rebecca E", "2020",
             "European journal of medical genetics", "63", "2", "103640", "10.1016/j.ejmg.2019.03.004"},
         "For the purpose of this review"}}},
      {"ris-sciencedirect-jabref.ris", 1,
       {{1, {"", "Phase separation and \xCF\x89 transformation in binary V-Ti and ternary V-Ti-Cr alloys",
             "Ghosh, Chanchal; Basu, Joysurya; Ramachandran, Divakar; Mohandas, E.", "2016",
             "Acta Materialia", "121", "", "310-324", "10.1016/j.actamat.2016.09.028"},
         "Abstract"}}},
      {"ris-scopus-bibx-cut.ris", 43,
       {{1, {"", "FORC signatures and switching-field distributions of dipolar coupled nanowire-based hysterons",
             "Pierrot, A.; B\xC3\xA9ron, F.; Blon, T.", "2020", "Journal of Applied Physics", "128", "9",
             "", "10.1063/5.0020407"}, ""},
        {2, {"", "Design of 4/6 ITI-mitigating error correction modulation code for ultra-high-density "
                 "bit-patterned media recording systems",
             "Nguyen, C.D.", "2020", "Electronics Letters", "56", "18", "931-934", "10.1049/el.2020.1324"},
         ""}}},
      {"wos-wosfile-50.txt", 50,
       {{1, {"WOS:000220015600001", "Knowledge networks as channels and conduits: The effects of "
             "spillovers in the Boston biotechnology community", "Owen-Smith, J; Powell, WW", "2004",
             "ORGANIZATION SCIENCE", "15", "1", "5-21", "10.1287/orsc.1030.0054"},
         "We contend that two important"},
        {2, {"WOS:000243494600113", "IntAct - open source resource for molecular interaction data",
             "Kerrien, S.; Alam-Faruque, Y.; Aranda, B.; Bancarz, I.; Bridge, A.; Derow, C.; Dimmer, E.; "
             "Feuermann, M.; Friedrichsen, A.; Huntley, R.; Kohler, C.; Khadake, J.; Leroy, C.; "
             "Liban, A.; Lieftink, C.; Montecchi-Palazzi, L.; Orchard, S.; Risse, J.; Robbe, K.; "
             "Roechert, B.; Thorneycroft, D.; Zhang, Y.; Apweiler, R.; Hermjakob, H.", "2007",
             "NUCLEIC ACIDS RESEARCH", "35", "", "D561-D565", "10.1093/nar/gkl958"},
         "IntAct is an open source database"}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A new directory for each sample, so that an out.csv left by one can't be read as the result
    // of the next.
    TempDir dir;
    const Ran run = Convert({Sample(c.sample), "out.csv"});
    ASSERT_EQ(run.status, 0) << c.sample << ": " << run.err;
    const auto rows = CsvRows(dir.ReadFile("out.csv"));
    // Stops the test when the count is wrong, so that the row indexes below stay in range.
    ASSERT_EQ(rows.size(), c.records + 1) << c.sample << ": a header and one row per record";
    EXPECT_EQ(rows[0], kCommon) << c.sample;
    // Also guards row[9] below: no row may be shorter than the common table.
    for (const auto& row : rows) ASSERT_EQ(row.size(), kCommon.size()) << c.sample;
    for (const Row& r : c.rows) {
      const auto& row = rows[r.row];
      for (std::size_t f = 0; f < r.fields.size(); ++f) {
        EXPECT_EQ(row[f], r.fields[f]) << c.sample << " row " << r.row << ", " << kCommon[f];
      }
      EXPECT_EQ(row[9].rfind(r.abstract_start, 0), 0u) << c.sample << " row " << r.row;
      // An empty start matches any abstract in the check above, so this one is needed to demand
      // that the cell is really empty.
      EXPECT_EQ(row[9].empty(), r.abstract_start.empty()) << c.sample << " row " << r.row;
    }
  }
}

// Three downloads in three layouts go into one output, with the fields that tell where a row comes
// from: format, download and record.
TEST(CommonFieldsTest, SeveralLayoutsGiveOneTable) {
  TempDir dir;
  const Ran run = Convert({"--fields", "format,download,record,title,year",
                           Sample("medline-biopython-1.txt"), Sample("ris-sciencedirect-jabref.ris"),
                           Sample("wos-wosfile-50.txt"), "all.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = CsvRows(dir.ReadFile("all.csv"));
  // The header, one Medline record, one RIS record and 50 from Web of Science: 53 rows, in the
  // order the downloads were given.
  ASSERT_EQ(rows.size(), 1u + 1 + 1 + 50);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"format", "download", "record", "title", "year"}));
  // The download is named by the path it was given as, not by its bare file name.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"medline", Sample("medline-biopython-1.txt"), "1",
                                               "The Bio* toolkits--a brief overview.", "2002"}));
  EXPECT_EQ(rows[2][0], "ris");
  EXPECT_EQ(rows[2][4], "2016");
  EXPECT_EQ(rows[3][0], "wos");
  // Web of Science begins at row 3, so row 52 is its 50th record; a count running on over all
  // downloads would give 52.
  EXPECT_EQ(rows[52][2], "50") << "records counted in each download from 1";
  EXPECT_NE(run.err.find("citeweld: records per download: "), std::string::npos) << run.err;
}

// Each case puts a small download through five fields. A page range's end borrows the digits it
// lacks from its start, a year is taken out of a longer date, and a DOI loses its URL or its [doi]
// mark.
TEST(CommonFieldsTest, ValuesRewrittenAtTheirEdges) {
  // clang-format off
  struct Case {
    const char* what;
    // In the pages, 201-9 becomes 201-209 and SP 1095 with EP 8 becomes 1095-1098. 209-1 would
    // become 209-201, which runs backwards, so it stays as written.
    std::string download;
    // Authors use the full name where FAU gives one: "Marsh A" gives way to "Marsh, Anna", while
    // "Okafor B", without an FAU line, stays and keeps its place.
    std::vector<std::string> fields;  // id, authors, year, pages, doi
    std::string account;              // a line the account must hold ("" none)
  } cases[] = {
      {"pages 201-9, a DOI after a [pii]",
       "PMID- 1\nFAU - Marsh, Anna\nAU  - Marsh A\nDP  - 2016 Jan 15\nPG  - 201-9\n"
       "AID - S0140-6736(16)00001-1 [pii]\nAID - 10.1016/S0140-6736(16)00001-1 [doi]\n",
       {"1", "Marsh, Anna", "2016", "201-209", "10.1016/S0140-6736(16)00001-1"}, ""},
      {"a range that ends below its start stays, and is counted",
       "PMID- 2\nDP  - 2004///\nPG  - 209-1\n", {"2", "", "2004", "209-1", ""},
       "citeweld: values not read: pages in 1 record (row 1): not a page range, kept as written\n"},
      {"an author without a full name keeps the short one",
       "PMID- 3\nFAU - Marsh, Anna\nAU  - Marsh A\nAU  - Okafor B\nFAU - Chen, Li\nAU  - Chen L\n",
       {"3", "Marsh, Anna; Okafor B; Chen, Li", "", "", ""}, ""},
      {"an article number, a year of 1998-2001 pages",
       "PMID- 4\nDP  - Spring 1998\nPG  - e123\n\nPMID- 5\nPG  - 1998-2001\n",
       {"4", "", "1998", "e123", ""}, ""},
      {"a DOI as a URL, pages of SP and EP",
       "TY  - JOUR\nID  - r1\nAU  - Marsh, A\nPY  - 2019/05//\nSP  - 1095\nEP  - 8\n"
       "DO  - https://doi.org/10.1002/ABC.123\nER  - \n",
       {"r1", "Marsh, A", "2019", "1095-1098", "10.1002/ABC.123"}, ""},
      {"no year, no DOI in their tags",
       "TY  - JOUR\nID  - r2\nPY  - in press\nDO  - none given\nER  - \n",
       {"r2", "", "", "", ""},
       "citeweld: values not read: year in 1 record (row 1): no year in the text, left empty; doi "
       "in 1 record (row 1): no DOI in the text, left empty\n"},
      {"an unknown layout: tags by name",
       "AN  - 77\nTI  - Title\nAU  - Marsh, A\nYR  - 1987\nDO  - 10.1234/xyz\n\n"
       "AN  - 78\nTI  - Other\nAU  - Chen, L\nYR  - 1988\n",
       {"77", "Marsh, A", "1987", "", "10.1234/xyz"},
       "citeweld: a layout of no known family: id from AN, authors from AU, year from YR, doi "
       "from DO; no tag for pages\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    TempDir dir;
    dir.WriteFile("d.txt", c.download);
    // The fields are named in the order of the expected values, so that the rows compare directly.
    const Ran run = Convert({"--fields", "id,authors,year,pages,doi", "d.txt", "out.csv"});
    ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
    const auto rows = CsvRows(dir.ReadFile("out.csv"));
    // At least two rows and not exactly two, because some downloads hold a second record. The
    // first is the one compared.
    ASSERT_GE(rows.size(), 2u) << c.what;
    EXPECT_EQ(rows[1], c.fields) << c.what;
    // An empty account leaves standard error unchecked for that case.
    if (!c.account.empty()) {
      EXPECT_NE(run.err.find(c.account), std::string::npos) << c.what << "\n" << run.err;
    }
  }
}

// The choice is made byte by byte and not once per file: valid UTF-8 stays, and only the bytes
// that don't fit are read as Windows-1252.
TEST(CommonFieldsTest, BytesThatAreNotUtf8AreReadAsWindows1252) {
  TempDir dir;
  // Latin-1: "Müller" and "café"; and a UTF-8 file with one stray byte.
  dir.WriteFile("latin1.ris", "TY  - JOUR\nAU  - M\xFCller, J\nTI  - Le caf\xE9\nER  - \n");
  // The stray byte is 0x96, an en dash in Windows-1252, among letters that are valid UTF-8.
  dir.WriteFile("stray.ris", "TY  - JOUR\nAU  - B\xC3\xA9ron, F\nTI  - A \x96 B \xC3\xA9t\xC3\xA9\nER  - \n");
  const Ran run = Convert({"--fields", "authors,title", "latin1.ris", "stray.ris", "out.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // FC becomes C3 BC, E9 becomes C3 A9 and 96 becomes E2 80 93; the UTF-8 letters of stray.ris
  // come out unchanged.
  EXPECT_EQ(dir.ReadFile("out.csv"),
            "\"authors\",\"title\"\r\n"
            "\"M\xC3\xBCller, J\",\"Le caf\xC3\xA9\"\r\n"
            "\"B\xC3\xA9ron, F\",\"A \xE2\x80\x93 B \xC3\xA9t\xC3\xA9\"\r\n");
  // The account is kept per download. Of the two bytes one is in the author and one in the title;
  // the first is reported with its record and field.
  EXPECT_NE(run.err.find("citeweld: latin1.ris: 2 bytes are not UTF-8 and read as Windows-1252 (the "
                         "first in record 1, authors); give --encoding to read every byte one way\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("citeweld: stray.ris: 1 byte is not UTF-8 and read as Windows-1252 (the "
                         "first in record 1, title)"),
            std::string::npos)
      << run.err;
  // Forced: UTF-8 throughout, the stray byte replaced.
  const Ran utf8 = Convert({"--fields", "title", "--encoding", "utf-8", "stray.ris", "u.csv"});
  ASSERT_EQ(utf8.status, 0) << utf8.err;
  // With the encoding given there is no fallback: 0x96 becomes U+FFFD, and the valid letters
  // around it are untouched.
  EXPECT_EQ(dir.ReadFile("u.csv"), "\"title\"\r\n\"A \xEF\xBF\xBD B \xC3\xA9t\xC3\xA9\"\r\n");
}

// Converts each sample twice, straight to CSV and by way of RIS, and expects the same table. A
// common field that the RIS output dropped or changed would show as a difference.
TEST(CommonFieldsTest, RisReadsBackAsTheSameCommonFields) {
  for (const char* sample : {"medline-biopython-2.txt", "ris-scopus-bibx-cut.ris", "wos-wosfile-50.txt",
                             "ris-sciencedirect-jabref.ris"}) {
    TempDir dir;
    ASSERT_EQ(Convert({"-q", Sample(sample), "direct.csv"}).status, 0) << sample;
    const Ran ris = Convert({"-q", "--format", "ris", Sample(sample), "out.ris"});
    ASSERT_EQ(ris.status, 0) << sample << ": " << ris.err;
    const std::string text = dir.ReadFile("out.ris");
    EXPECT_EQ(text.rfind("TY  - ", 0), 0u) << sample;
    // The first LF must come right after a CR. With no CR LF at all the right side wraps to 0,
    // where a text beginning with TY has no LF.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << sample << ": CR LF";
    // The written RIS is read with default options, so its layout must be recognised without help.
    ASSERT_EQ(Convert({"-q", "out.ris", "back.csv"}).status, 0) << sample;
    // Whole tables are compared, header and abstracts included, not only chosen rows.
    EXPECT_EQ(CsvRows(dir.ReadFile("back.csv")), CsvRows(dir.ReadFile("direct.csv"))) << sample;
  }
}

// A field without a value keeps its type: authors and keywords are empty lists and the year an
// empty string, never null or left out, so that a reader of the lines needs no special case.
TEST(CommonFieldsTest, JsonLinesHaveTheSameTypesOnEveryLine) {
  TempDir dir;
  // Neither record has keywords or a year and only the first has an author, so both the filled and
  // the empty form of a list appear.
  dir.WriteFile("d.txt", "PMID- 1\nTI  - One\nAU  - X\n\nPMID- 2\nTI  - Two\n");
  ASSERT_EQ(Convert({"-q", "--format", "jsonl", "--fields", "title,authors,keywords,year", "d.txt",
                     "out.jsonl"})
                .status,
            0);
  EXPECT_EQ(dir.ReadFile("out.jsonl"),
            "{\"title\": \"One\", \"authors\": [\"X\"], \"keywords\": [], \"year\": \"\"}\n"
            "{\"title\": \"Two\", \"authors\": [], \"keywords\": [], \"year\": \"\"}\n");
}

// One unknown name refuses the whole run, even beside a valid one such as title, and the message
// lists the names that would be accepted.
TEST(CommonFieldsTest, AFieldNotInTheTableIsRefusedWithTheNames) {
  TempDir dir;
  dir.WriteFile("d.txt", "PMID- 1\n");
  const Ran run = Convert({"--fields", "title,journal", "d.txt", "o.csv"});
  EXPECT_EQ(run.status, 2);
  // Only the first line is compared, so what may follow it on standard error is left open.
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
            "citeweld: --fields: \"journal\" is not a field; the fields are id, title, authors, year, "
            "source, volume, issue, pages, doi, abstract, keywords, type, language, issn, pmid, "
            "publisher, address, cited, url, format, download, record");
  // A refused run must not leave an output file behind, not even an empty one.
  EXPECT_FALSE(dir.Exists("o.csv"));
}

}  // namespace
}  // namespace citeweld
