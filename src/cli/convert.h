#pragma once

#include <string>
#include <vector>

#include "cli/parameter_survey.h"
#include "engine/text_reader.h"

namespace citeweld {

/// `citeweld convert ARGS...` (the arguments after "convert"): converts and
/// returns the exit status.
int RunConvert(const std::vector<std::string>& args);

/// RunConvert with another survey for the values left out and, for tests,
/// a lower limit on the lines the reading by tag reads.
int RunConvertWith(const std::vector<std::string>& args, const ParameterSurvey& survey,
                   std::size_t max_line_length = kMaxLineLength);

}  // namespace citeweld
