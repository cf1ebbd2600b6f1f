// Real database exports (tests/data/samples, see its README) converted from
// the menu with the parameters their README gives: record counts and a few
// field values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "console/scripted_console.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

namespace fs = std::filesystem;

// The fields of one output line (no quote or comma inside the values checked).
std::vector<std::string> Fields(const std::string& line) {
  // Here pos stands on the opening quote of a field. For "a","b" the separator is found at 2,
  // which gives a, and pos moves to 4, the next opening quote. An empty line gives no fields.
  std::vector<std::string> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t end = line.find("\",\"", pos + 1);
    // The last field has no separator after it and stops at the closing quote of the line.
    const std::size_t stop = end == std::string::npos ? line.size() - 1 : end;
    fields.push_back(line.substr(pos + 1, stop - pos - 1));
    pos = end == std::string::npos ? line.size() : end + 2;
  }
  return fields;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  // Text after the last CR LF is not returned as a line; it leaves pos short of the end and fails
  // the check below. Empty text passes with no lines.
  for (std::size_t end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
    lines.push_back(text.substr(pos, end - pos));
  }
  EXPECT_EQ(pos, text.size()) << "every line ends with CR LF";
  return lines;
}

// Converts `sample` with label length 4, data column 7 and `labels`, typed
// into the form; returns the output lines.
std::vector<std::string> Convert(const std::string& sample, const std::vector<std::string>& labels) {
  testing::TempDir dir;
  fs::copy(fs::path(CITEWELD_SAMPLES_DIR) / sample, dir.path() / "download.txt");
  ScriptedConsole console;
  console.Press(Key::Char('1'));
  for (const char* entry : {"download.txt", "out.csv"}) console.Type(entry).Press(Key::Char('\r'));
  // Number of labels, label length and data column, in the order the form asks for them. One digit
  // does not fill its entry, so each needs Enter.
  console.Type(std::to_string(labels.size()) + "\r4\r7\r");
  for (const std::string& label : labels) {
    console.Type(label);
    // A label of four characters fills its entry and moves on by itself; an Enter after PMID would
    // go to the next entry. TI needs one.
    if (label.size() < 4) console.Press(Key::Char('\r'));
  }
  // Begins the processing, answers the wait after it with a blank and quits. ScriptDone then shows
  // that no key was left over.
  console.Press(Key::Char('2')).Press(Key::Char(' ')).Press(Key::Char('4'));
  SharedState state;
  EXPECT_EQ(MainLoop(console, state), 0) << sample;
  EXPECT_TRUE(console.ScriptDone()) << sample;
  return Lines(dir.ReadFile("OUT.CSV"));
}

// The order of the labels is the order of the output fields, so field 2 of a kRis line is TI. In
// both formats the value starts at column 7, as in "PMID- 16403221" and "TY  - JOUR".
const std::vector<std::string> kMedline = {"PMID", "TI", "AU", "SO"};
const std::vector<std::string> kRis = {"TY", "AU", "TI", "T2", "PY", "ER"};

TEST(SamplesTest, RecordCounts) {
  struct Case {
    const char* sample;
    std::vector<std::string> labels;
    std::size_t records;
  } cases[] = {
      {"medline-biopython-1.txt", kMedline, 1},
      {"medline-biopython-2.txt", kMedline, 4},
      {"medline-rispy-10records.txt", kMedline, 10},
      {"medline-rayyan-crlf.nbib", kMedline, 10},
      {"ris-scopus-bibx-cut.ris", kRis, 43},
      {"ris-sciencedirect-jabref.ris", kRis, 1},
  };
  for (const auto& c : cases) {
    const auto lines = Convert(c.sample, c.labels);
    EXPECT_EQ(lines.size(), c.records) << c.sample;
    for (const auto& line : lines) {
      // A label that a record lacks must still give a field, so the number of fields is that of
      // the labels.
      EXPECT_EQ(Fields(line).size(), c.labels.size()) << c.sample << ": " << line.substr(0, 60);
    }
  }
}

TEST(SamplesTest, FieldValues) {
  struct Case {
    const char* sample;
    std::vector<std::string> labels;
    std::size_t record;
    std::size_t field;
    std::string starts_with;
  } cases[] = {
      // The blank after a PMID is the separator the untagged lines after it
      // left; the title goes on with the abstract's continuation lines.
      {"medline-biopython-2.txt", kMedline, 0, 0, "16403221 "},
      {"medline-biopython-2.txt", kMedline, 0, 1,
       "A high level interface to SCOP and ASTRAL implemented in python.  the construction"},
      {"medline-biopython-2.txt", kMedline, 3, 0, "14630660 "},
      {"medline-rayyan-crlf.nbib", kMedline, 0, 0, "29952495 "},
      {"medline-rayyan-crlf.nbib", kMedline, 0, 1, "Breast cancer: basics, screening, diagnostics"},
      {"ris-scopus-bibx-cut.ris", kRis, 0, 0, "JOUR"},
      {"ris-scopus-bibx-cut.ris", kRis, 0, 2,
       "FORC signatures and switching-field distributions of dipolar coupled nanowire-based hysterons"},
      {"ris-scopus-bibx-cut.ris", kRis, 0, 4, "2020"},
      {"ris-sciencedirect-jabref.ris", kRis, 0, 1, "Mohandas, E. "},
  };
  for (const auto& c : cases) {
    const auto lines = Convert(c.sample, c.labels);
    // ASSERT rather than EXPECT, since the next line indexes with this record number and a short
    // result would be read past its end. The same holds for the field below.
    ASSERT_GT(lines.size(), c.record) << c.sample;
    const auto fields = Fields(lines[c.record]);
    ASSERT_GT(fields.size(), c.field) << c.sample;
    // Compares only the beginning. A value shorter than the expected text is taken whole and fails
    // as a plain mismatch.
    EXPECT_EQ(fields[c.field].substr(0, c.starts_with.size()), c.starts_with)
        << c.sample << ", record " << c.record << ", field " << c.field;
  }
}

}  // namespace
}  // namespace citeweld
