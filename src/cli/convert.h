#pragma once

#include <string>
#include <vector>

#include "cli/parameter_survey.h"

namespace citeweld {

/// `citeweld convert ARGS...` (the arguments after "convert"): converts and
/// returns the exit status.
int RunConvert(const std::vector<std::string>& args);

/// RunConvert with another survey for the values left out.
int RunConvertWith(const std::vector<std::string>& args, const ParameterSurvey& survey);

}  // namespace citeweld
