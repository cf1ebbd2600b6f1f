#pragma once

#include <functional>
#include <optional>
#include <string>

#include "survey/survey.h"

namespace citeweld {

/// Chooses parameters for the download at a path (SuggestParameters).
using ParameterSurvey =
    std::function<std::optional<SuggestedParameters>(const std::string& path, std::string& why_not)>;

}  // namespace citeweld
