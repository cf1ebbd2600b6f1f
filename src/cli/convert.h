#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/text_reader.h"
#include "survey/survey.h"

namespace citeweld {

/// `citeweld convert ARGS...` (the arguments after "convert"): converts and
/// returns the exit status.
int RunConvert(const std::vector<std::string>& args);

/// Chooses parameters for the download at a path (SuggestParameters).
using ParameterSurvey =
    std::function<std::optional<SuggestedParameters>(const std::string& path, std::string& why_not)>;

/// RunConvert with another survey for the values left out and, for tests,
/// a lower limit on the lines the reading by tag reads.
int RunConvertWith(const std::vector<std::string>& args, const ParameterSurvey& survey,
                   std::size_t max_line_length = kMaxLineLength);

}  // namespace citeweld
