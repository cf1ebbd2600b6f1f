#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "survey/survey.h"

namespace citeweld {

/// `citeweld convert ARGS...` (the arguments after "convert"): converts and
/// returns the exit status.
int RunConvert(const std::vector<std::string>& args);

/// Chooses parameters for the download at a path (SuggestParameters).
using ParameterSurvey =
    std::function<std::optional<SuggestedParameters>(const std::string& path, std::string& why_not)>;

/// RunConvert with another survey for the values left out.
int RunConvertWith(const std::vector<std::string>& args, const ParameterSurvey& survey);

}  // namespace citeweld
