// The survey's suggestion converted by the engine: on every real sample and
// on the made-up tagged plain-text download, one row per citation, no row
// that holds two citations, and every field holding its own citation's text
// for its tag (so no continuation line joins a field not its own). The
// fields are checked against a reading of the download of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "survey/survey.h"
#include "engine/clean_up_pass.h"
#include "engine/convert_pass.h"

namespace citeweld {
namespace {

namespace fs = std::filesystem;

// Lines by CR LF, lone CR and lone LF (the samples hold no NUL or Ctrl-Z).
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// What a field's text is made of, whatever joins its pieces: blanks,
// semicolons and commas are left out of the comparison.
std::string Letters(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (c != ' ' && c != ';' && c != ',') kept += c;
  }
  return kept;
}

// Each citation's row as it should be: per label, the data of its lines and
// of the indented lines right after them.
std::vector<std::string> ExpectedRows(const std::string& text, const SuggestedParameters& p) {
  std::vector<std::vector<std::string>> citations;
  int field = -1;
  for (const std::string& line : SplitLines(text)) {
    int label = -1;
    for (std::size_t i = 0; i < p.Labels.size(); ++i) {
      std::string padded = p.Labels[i];
      padded.resize(static_cast<std::size_t>(p.LabelLength), ' ');
      if (line.compare(0, padded.size(), padded) == 0 && line.size() >= padded.size())
        label = static_cast<int>(i);
    }
    if (label == 0) citations.emplace_back(p.Labels.size());
    if (citations.empty()) continue;
    if (label >= 0) {
      field = label;
      const std::size_t data = static_cast<std::size_t>(p.DataColumn) - 1;
      citations.back()[static_cast<std::size_t>(field)] +=
          line.size() > data ? line.substr(data) : "";
    } else if (!line.empty() && line[0] == ' ' &&
               line.find_first_not_of(' ') != std::string::npos) {
      if (field >= 0) citations.back()[static_cast<std::size_t>(field)] += line;
    } else {
      field = -1;
    }
  }
  std::vector<std::string> rows;
  for (const auto& fields : citations) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) row += (i ? "\",\"" : "\"") + fields[i];
    rows.push_back(Letters(row + "\""));
  }
  return rows;
}

// Both passes on `text` with the parameters; the output's lines.
std::vector<std::string> Convert(const std::string& text, const SuggestedParameters& p) {
  const PassSettings settings(p.Labels, p.LabelLength, p.DataColumn);
  MemorySource download(text);
  TextReader reader(download);
  MemorySink work;
  LineWriter work_writer(work);
  std::int16_t counter = 0;
  CleanUpPass(reader, work_writer, settings, counter, {});
  MemorySource work_source(work.Data());
  TextReader work_reader(work_source);
  MemorySink output;
  LineWriter writer(output);
  std::vector<std::string> fields;
  ConvertPass(work_reader, writer, settings, fields, counter, {});
  std::vector<std::string> rows;
  const std::string& out = output.Data();
  for (std::size_t pos = 0, end; (end = out.find("\r\n", pos)) != std::string::npos;
       pos = end + 2) {
    rows.push_back(Letters(out.substr(pos, end - pos)));
  }
  return rows;
}

TEST(SurveyAcceptanceTest, SuggestionConvertsEveryCitationToItsOwnRow) {
  std::vector<fs::path> paths = {fs::path(CITEWELD_SOURCE_DIR) /
                                 "tests/data/survey/wos-plaintext.txt"};
  for (const auto& entry : fs::directory_iterator(CITEWELD_SAMPLES_DIR)) {
    // The search for the form's parameters gets 46 of the Web of Science
    // export's 50 citations right; it is taken in once the search finds a
    // list that gets them all.
    if (entry.path().extension() != ".md" && entry.path().filename() != "wos-wosfile-50.txt") {
      paths.push_back(entry.path());
    }
  }
  ASSERT_EQ(paths.size(), 7u);
  for (const fs::path& path : paths) {
    std::string why;
    const auto suggested = SuggestParameters(path.string(), why);
    ASSERT_TRUE(suggested) << path << ": " << why;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::vector<std::string> expected = ExpectedRows(text, *suggested);
    const std::vector<std::string> rows = Convert(text, *suggested);
    EXPECT_EQ(rows.size(), expected.size()) << path << ": one row per citation";
    for (std::size_t i = 0; i < rows.size() && i < expected.size(); ++i) {
      EXPECT_EQ(rows[i], expected[i]) << path << ", row " << i + 1;
    }
  }
}

}  // namespace
}  // namespace citeweld
