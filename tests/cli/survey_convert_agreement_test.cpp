// One judgement: for every real sample, every made-up survey download and
// every label list the survey prints (its suggestion, and the best list for
// each field it leaves out), the survey's figures for the list are those of
// `citeweld convert --form-rules` with the same list on the same download:
// the rows, the records and every warning of its account, word for word;
// and the records right and the score are the judge's on the download's own
// text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/convert.h"
#include "files/input_file.h"
#include "judge/judge_run.h"
#include "judge/truth.h"
#include "support/temp_dir.h"
#include "survey/survey.h"

namespace citeweld {
namespace {

namespace fs = std::filesystem;

// What the account of `convert --form-rules` says.
struct Account {
  std::size_t rows = 0, records = 0;
  std::vector<std::string> warnings;
};

Account ConvertWith(const std::string& path, const SuggestedParameters& p) {
  std::string labels;
  for (const std::string& label : p.Labels) labels += (labels.empty() ? "" : ",") + label;
  testing::TempDir out;
  ::testing::internal::CaptureStderr();
  const int status = RunConvertWith(
      {"--form-rules", "-w", std::to_string(p.LabelLength), "-c", std::to_string(p.DataColumn),
       "-l", labels, path, (out.path() / "out.csv").string()},
      [](const std::string&, std::string& why_not) {
        why_not = "not asked";
        return std::optional<SuggestedParameters>();
      });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0) << err;
  // "citeweld: N rows written to OUT for M records; ..."
  Account account;
  const std::size_t written = err.find(" written to ");
  const std::size_t records = err.find(" for ", written);
  if (!err.starts_with("citeweld: ") || written == std::string::npos ||
      records == std::string::npos) {
    ADD_FAILURE() << "no account: " << err;
    return account;
  }
  account.rows = std::stoul(err.substr(std::string("citeweld: ").size()));
  account.records = std::stoul(err.substr(records + 5));
  const std::string prefix = "citeweld: warning: ";
  for (std::size_t at = err.find(prefix); at != std::string::npos; at = err.find(prefix, at)) {
    at += prefix.size();
    account.warnings.push_back(err.substr(at, err.find('\n', at) - at));
  }
  return account;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Both passes and the judge's reading begin after a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

// The judge on the download's own text, reading it in `layout`.
JudgeCounts JudgedOnTheText(const std::string& path, const SuggestedParameters& p,
                            const TagLayout& layout) {
  const PassSettings settings(p.Labels, p.LabelLength, p.DataColumn);
  const std::string text = Bytes(path);
  TextTruth read(text, layout, TagsOfLabels(settings.LabelList));
  StoredTruth stored(read);
  StoredTruth::Cursor truth(stored);
  JudgedRun run;
  for (const std::string& label : p.Labels) {
    run.field_of_label.push_back(WantedFieldIn(label, layout));
  }
  run.fields = 5;
  std::string work;
  return JudgeFormRules(text, settings, truth, work, run);
}

void ExpectOneJudgement(const std::string& path, const SuggestedParameters& p,
                        const TrialOutcome& trial, const TagLayout& layout,
                        const std::string& what) {
  const Account account = ConvertWith(path, p);
  EXPECT_EQ(trial.rows, account.rows) << what;
  EXPECT_EQ(trial.citations, account.records) << what;
  EXPECT_EQ(trial.warnings, account.warnings) << what;
  const JudgeCounts judged = JudgedOnTheText(path, p, layout);
  EXPECT_EQ(trial.right, judged.right) << what;
  std::size_t score = 0;
  for (const std::uint64_t whole : judged.fields_whole) score += whole;
  EXPECT_EQ(trial.wanted_whole, score) << what;
}

TEST(SurveyConvertAgreementTest, EveryListTheSurveyPrints) {
  std::vector<fs::path> paths;
  for (const auto& dir : {fs::path(CITEWELD_SAMPLES_DIR),
                          fs::path(CITEWELD_SOURCE_DIR) / "tests/data/survey"}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() != ".md") paths.push_back(entry.path());
    }
  }
  // A download whose suggestion leaves the DOI out.
  testing::TempDir dir;
  std::string text;
  for (int i = 0; i < 10; ++i) {
    text += "TY  - JOUR\nTI  - Title\nT2  - Journal\nPY  - 2001\n";
    for (int n = 0; n < 8; ++n) text += "N" + std::to_string(n) + "  - note\n";
    text += "AU  - Marsh, A\nAU  - Okafor, B\nDO  - 10.1/" + std::to_string(i) + "\nER  - \n\n";
  }
  dir.WriteFile("left-out.ris", text);
  paths.push_back(dir.path() / "left-out.ris");
  // Lines whose bytes past the tag decide what the passes or the reading by
  // tag make of them: indents shorter than the label and longer than 16, a
  // tab, values of blanks only.
  text.clear();
  for (int i = 0; i < 30; ++i) {
    text += "TY  - JOUR\nAU  - Marsh, A\nAU  - Okafor, B\nTI  - Title " + std::to_string(i) + "\n";
    if (i % 3 == 0) text += "   The rest of the title\n";
    if (i % 4 == 0) text += "\tA continuation after a tab\n";
    if (i % 5 == 0) text += "\t\t\n";
    text += "T2  - Journal\n";
    text += i % 6 == 0 ? "AB  -      \n" : "AB  - Abstract\n";
    if (i % 7 == 0) text += "  " + std::string(30, 'x') + "\n";
    if (i % 8 == 0) text += std::string(20, ' ') + "deep\n";
    if (i % 9 == 0) text += "DA  -" + std::string(30, ' ') + "\n";
    text += "DA  - 2020\nDO  - 10.1/" + std::to_string(i) + "\nER  - \n\n";
  }
  dir.WriteFile("odd-lines.ris", text);
  paths.push_back(dir.path() / "odd-lines.ris");
  std::size_t lists = 0, left_out = 0;
  for (const fs::path& path : paths) {
    const SurveyFindings f = SurveyFile(path.string());
    if (!f.suggested) continue;  // prose
    ASSERT_TRUE(f.by_tag) << path;
    const TagLayout& layout = f.by_tag->layout;
    ExpectOneJudgement(path.string(), *f.suggested, f.trial, layout, path.string());
    ++lists;
    for (const SurveyFindings::LeftOut& l : f.left_out) {
      if (l.best_labels.empty()) continue;
      SuggestedParameters p = *f.suggested;
      p.Labels = l.best_labels;
      InputFile file = InputFile::OpenNamed(path.string());
      const SurveyFindings tried = SurveyDownloadWithLabels(file, l.best_labels);
      const std::string what = path.string() + ", the best list with the " + l.field;
      EXPECT_EQ(tried.trial.right, l.best_right) << what;
      EXPECT_EQ(tried.trial.wanted_whole, l.best_score) << what;
      ExpectOneJudgement(path.string(), p, tried.trial, layout, what);
      ++left_out;
    }
  }
  EXPECT_GE(lists, 15u) << "every sample and made-up download";
  EXPECT_GE(left_out, 1u);
}

}  // namespace
}  // namespace citeweld
