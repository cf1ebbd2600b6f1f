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

/// Runs the form's two passes on `text` with `settings`, in turn and in
/// memory (`work` keeps its memory for the next run), and judges every row
/// against `truth`, whose tag numbers 0 to N - 1 are the labels' tags.
/// Throws the passes' failures.
JudgeCounts JudgeFormRules(std::string_view text, const PassSettings& settings, TruthSource& truth,
                           std::string& work);

}  // namespace citeweld
