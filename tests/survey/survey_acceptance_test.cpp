// The survey's suggestion converted by the engine, on every real sample and
// on the made-up tagged plain-text download: one row per citation, and the
// score true of the rows: as many wanted fields hold exactly their
// citation's text for their tag as the survey counts. The fields are checked
// against a reading of the download of its own. The suggestions hold the
// title and the authors.
#include <gtest/gtest.h>

#include <algorithm>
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

// Each citation's fields as they should be: per label, the data of its
// lines and of the indented lines right after them.
using Rows = std::vector<std::vector<std::string>>;
Rows ExpectedRows(const std::string& text, const SuggestedParameters& p) {
  Rows citations;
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
          Letters(line.size() > data ? line.substr(data) : "");
    } else if (!line.empty() && line[0] == ' ' &&
               line.find_first_not_of(' ') != std::string::npos) {
      if (field >= 0) citations.back()[static_cast<std::size_t>(field)] += Letters(line);
    } else {
      field = -1;
    }
  }
  return citations;
}

// Both passes on `text` with the parameters; the output's rows, field by
// field.
Rows Convert(const std::string& text, const SuggestedParameters& p) {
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
  Rows rows;
  const std::string& out = output.Data();
  for (std::size_t pos = 0, end; (end = out.find("\r\n", pos)) != std::string::npos;
       pos = end + 2) {
    // "a","b": the fields between the quotes.
    const std::string row = out.substr(pos + 1, end - pos - 2);
    rows.emplace_back();
    for (std::size_t from = 0, to;; from = to + 3) {
      to = row.find("\",\"", from);
      rows.back().push_back(Letters(row.substr(from, to == std::string::npos ? to : to - from)));
      if (to == std::string::npos) break;
    }
  }
  return rows;
}

bool HoldsAny(const std::vector<std::string>& labels, std::initializer_list<const char*> tags) {
  return std::any_of(tags.begin(), tags.end(), [&](const char* tag) {
    return std::find(labels.begin(), labels.end(), tag) != labels.end();
  });
}

TEST(SurveyAcceptanceTest, SuggestionConvertsEveryCitationToItsOwnRow) {
  std::vector<fs::path> paths = {fs::path(CITEWELD_SOURCE_DIR) /
                                 "tests/data/survey/wos-plaintext.txt"};
  for (const auto& entry : fs::directory_iterator(CITEWELD_SAMPLES_DIR)) {
    if (entry.path().extension() != ".md") paths.push_back(entry.path());
  }
  ASSERT_EQ(paths.size(), 8u);
  for (const fs::path& path : paths) {
    const SurveyFindings f = SurveyFile(path.string());
    ASSERT_TRUE(f.suggested) << path << ": " << f.no_suggestion;
    const SuggestedParameters& suggested = *f.suggested;
    // The reading by tag, suggested first, holds the title and the authors.
    ASSERT_TRUE(f.by_tag) << path;
    EXPECT_TRUE(HoldsAny(f.by_tag->labels, {"TI", "T1"})) << path;
    EXPECT_TRUE(HoldsAny(f.by_tag->labels, {"AU", "A1", "FAU"})) << path;
    // So do the form's labels.
    EXPECT_TRUE(HoldsAny(suggested.Labels, {"TI", "T1"})) << path;
    EXPECT_TRUE(HoldsAny(suggested.Labels, {"AU", "A1", "FAU"})) << path;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const Rows expected = ExpectedRows(text, suggested);
    const Rows rows = Convert(text, suggested);
    ASSERT_EQ(rows.size(), expected.size()) << path << ": one row per citation";
    // Per citation, the wanted fields of which a label holds its text.
    TagLayout layout = f.by_tag->layout;
    std::size_t whole = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::vector<bool> counted(5, false);
      for (std::size_t label = 0; label < suggested.Labels.size(); ++label) {
        const int field = WantedFieldIn(suggested.Labels[label], layout);
        if (field < 0 || counted[static_cast<std::size_t>(field)]) continue;
        if (!expected[i][label].empty() && rows[i][label] == expected[i][label]) {
          counted[static_cast<std::size_t>(field)] = true;
          ++whole;
        }
      }
    }
    EXPECT_EQ(whole, f.trial.wanted_whole) << path;
  }
}

}  // namespace
}  // namespace citeweld
