// `citeweld convert` writes the same bytes as the form and Begin Processing,
// on every real sample and for several parameter sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "cli/convert.h"
#include "console/scripted_console.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

namespace fs = std::filesystem;

struct Parameters {
  int label_length;
  int data_column;
  std::vector<std::string> labels;  // upper case, as the form leaves them
};

// A two-digit entry: a full entry moves on by itself, a shorter one by Enter.
std::string Entry(int value) {
  const std::string text = std::to_string(value);
  return text.size() == 2 ? text : text + "\r";
}

// The output of the full-screen program: the form filled in, then Begin
// Processing.
std::string ConvertOnScreen(const Parameters& p) {
  ScriptedConsole console;
  console.Press(Key::Char('1'));
  for (const char* entry : {"download.txt", "screen.csv"}) console.Type(entry).Press(Key::Char('\r'));
  console.Type(Entry(static_cast<int>(p.labels.size())) + Entry(p.label_length) +
               Entry(p.data_column));
  for (const std::string& label : p.labels) {
    console.Type(label);
    if (static_cast<int>(label.size()) < p.label_length) console.Press(Key::Char('\r'));
  }
  console.Press(Key::Char('2')).Press(Key::Char(' ')).Press(Key::Char('4'));
  SharedState state;
  EXPECT_EQ(MainLoop(console, state), 0);
  EXPECT_TRUE(console.ScriptDone());
  std::string bytes;
  std::ifstream in("SCREEN.CSV", std::ios::binary);
  EXPECT_TRUE(in.good()) << "the form's output exists";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Quiet, the passes count nothing; else they count, and the judge reads
// beside them, for the account (on standard error, dropped here).
std::string ConvertOnCommandLine(const Parameters& p, bool quiet = true) {
  std::string labels;
  for (const std::string& label : p.labels) labels += (labels.empty() ? "" : ",") + label;
  std::vector<std::string> args = {"--form-rules", "-l", labels,
                                   "-w", std::to_string(p.label_length),
                                   "-c", std::to_string(p.data_column),
                                   "download.txt", "batch.csv"};
  if (quiet) args.insert(args.begin() + 1, "-q");
  ::testing::internal::CaptureStderr();
  const int status = RunConvertWith(
      args,
      [](const std::string&, std::string& why_not) {
        why_not = "not asked";
        ADD_FAILURE() << "no survey when all three values are given";
        return std::optional<SuggestedParameters>();
      });
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  std::ifstream in("batch.csv", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ConvertSamplesTest, SameBytesAsTheFullScreenProgram) {
  const std::vector<Parameters> medline = {
      {4, 7, {"PMID", "TI", "AU", "SO"}},
      {4, 7, {"PMID", "TI", "AB", "FAU", "AU", "DP", "SO"}},
      {4, 7, {"TI", "AU"}},
      {2, 3, {"PM", "TI", "AU", "SO"}},
      {6, 10, {"PMID-", "AU  -", "SO  -"}},
      {4, 12, {"PMID", "TI", "AU", "MH", "SO"}},
  };
  const std::vector<Parameters> ris = {
      {4, 7, {"TY", "AU", "TI", "T2", "PY", "ER"}},
      {4, 7, {"TY", "TI", "AU", "PY", "DO"}},
      {2, 7, {"TY", "AU", "ER"}},
      {4, 1, {"TY", "ER"}},
  };
  const std::vector<Parameters> web_of_science = {
      {2, 4, {"PT", "AU", "TI", "SO", "PY", "ER"}},
      {2, 4, {"PT", "TI", "AU"}},
      {2, 3, {"PT", "AU", "ER"}},
  };
  std::size_t compared = 0;
  for (const auto& entry : fs::directory_iterator(CITEWELD_SAMPLES_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name == "README.md") continue;
    const auto& sets = name.starts_with("ris-")   ? ris
                       : name.starts_with("wos-") ? web_of_science
                                                  : medline;
    for (const Parameters& p : sets) {
      testing::TempDir dir;
      fs::copy(entry.path(), dir.path() / "download.txt");
      const std::string screen = ConvertOnScreen(p);
      const std::string batch = ConvertOnCommandLine(p);
      EXPECT_FALSE(screen.empty()) << name;
      EXPECT_EQ(batch, screen) << name << " with " << p.labels.size() << " labels, L "
                               << p.label_length << ", C " << p.data_column;
      EXPECT_EQ(ConvertOnCommandLine(p, false), screen) << name << " with the account";
      ++compared;
    }
    // A byte-order mark in front: both skip it, and no citation is lost.
    testing::TempDir plain_dir;
    fs::copy(entry.path(), plain_dir.path() / "download.txt");
    const std::string plain = ConvertOnScreen(sets.front());
    testing::TempDir dir;
    std::ofstream("download.txt", std::ios::binary)
        << "\xEF\xBB\xBF" << std::ifstream(entry.path(), std::ios::binary).rdbuf();
    EXPECT_EQ(ConvertOnScreen(sets.front()), plain) << name << " after a byte-order mark";
    EXPECT_EQ(ConvertOnCommandLine(sets.front()), plain) << name << " after a byte-order mark";
  }
  EXPECT_GE(compared, 6u * 4u) << "every sample is compared";
}

}  // namespace
}  // namespace citeweld
