// `citeweld survey` as a process of its own, for timing it against `wc -l`
// (scripts/bench-survey): the same code the program's `survey` runs.
#include <string>
#include <vector>

#include "cli/survey_command.h"

int main(int argc, char** argv) {
  return citeweld::RunSurvey(std::vector<std::string>(argv + 1, argv + argc));
}
