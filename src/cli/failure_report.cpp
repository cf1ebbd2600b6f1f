#include "cli/failure_report.h"

#include <cstdio>

#include "errors/error_trap.h"
#include "files/failure.h"

namespace citeweld {

std::string FailureMessage(int error_number) {
  const char* message = ErrorMessage(error_number);
  return *message != '\0' ? message : ErrorDescription(error_number);
}

void ReportFailure(const std::string& name, int error_number) {
  std::fprintf(stderr, "citeweld: %s: %s (error %d)\n", name.c_str(),
               FailureMessage(error_number).c_str(), error_number);
}

}  // namespace citeweld
