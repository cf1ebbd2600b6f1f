/*
 * Both functions answer without reading their arguments: one returns nothing and a reason, the
 * other status 1.
 */
#include "cli/survey.h"

#include <cstdio>

namespace citeweld {

std::optional<SuggestedParameters> SuggestParameters(const std::string&, std::string& why_not) {
  why_not = "the survey is not built yet";
  return std::nullopt;
}

int RunSurvey(const std::vector<std::string>&) {
  std::fputs("citeweld: survey is not built yet\n", stderr);
  return 1;
}

}  // namespace citeweld
