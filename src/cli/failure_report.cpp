/*
 * Turns the error number into text with FailureMessage and prints both after the name on stderr.
 */
#include "cli/failure_report.h"

#include <cstdio>

#include "files/failure.h"

namespace citeweld {

void ReportFailure(const std::string& name, int error_number) {
  std::fprintf(stderr, "citeweld: %s: %s (error %d)\n", name.c_str(),
               FailureMessage(error_number).c_str(), error_number);
}

}  // namespace citeweld
