#pragma once

#include <optional>
#include <string>
#include <vector>

namespace citeweld {

/// Conversion parameters chosen for a download by surveying it.
struct SuggestedParameters {
  int LabelLength = 0;
  int DataColumn = 0;
  std::vector<std::string> Labels;  // in output order, as typed (no padding)
};

/// Surveys the download at `path` and returns the parameters it suggests, or
/// nothing, with a one-line reason in `why_not`, when the download allows no
/// suggestion (it fits no layout, no tag is in every citation, ...).
std::optional<SuggestedParameters> SuggestParameters(const std::string& path, std::string& why_not);

/// `citeweld survey ARGS...` (the arguments after "survey"): prints the report
/// and returns the exit status.
int RunSurvey(const std::vector<std::string>& args);

}  // namespace citeweld
