#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/pass_settings.h"
#include "judge/judge.h"

namespace citeweld {

/// The tag a form's label stands for: the label without its trailing blanks.
std::string TagOfLabel(const std::string& label);
/// The tags of all the labels.
std::vector<std::string> TagsOfLabels(const std::vector<std::string>& labels);

/// How a run of the passes is judged.
struct JudgedRun {
  /// The truth's tag number of each label; empty: 0 to N - 1.
  std::vector<int> tag_numbers;
  /// Only the first records are judged.
  std::size_t records = static_cast<std::size_t>(-1);
  /// Fields counted whole per record (Judge::CountFields): each label's
  /// field, or -1; empty: none.
  std::vector<int> field_of_label;
  std::size_t fields = 0;
};

/// Runs the form's two passes on `text` with `settings`, in turn and in
/// memory (`work` keeps its memory for the next run), and judges every row
/// against `truth` as `run` says. Throws the passes' failures.
JudgeCounts JudgeFormRules(std::string_view text, const PassSettings& settings, TruthSource& truth,
                           std::string& work, const JudgedRun& run = {});

}  // namespace citeweld
