#pragma once

#include <string>
#include <vector>

namespace citeweld {

/// `citeweld survey ARGS...` (the arguments after "survey"): prints the report
/// and returns the exit status.
int RunSurvey(const std::vector<std::string>& args);

}  // namespace citeweld
