#pragma once

#include <string>
#include <vector>

namespace citeweld {

/// `citeweld convert ARGS...` (the arguments after "convert"): converts and
/// returns the exit status.
int RunConvert(const std::vector<std::string>& args);

}  // namespace citeweld
