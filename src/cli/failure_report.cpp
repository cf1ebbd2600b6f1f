/*
 * Both overloads print the same line shape and differ in the message's source: the bare error
 * number, or the whole Failure with its details.
 */
#include "cli/failure_report.h"

#include <cstdio>

namespace citeweld {

void ReportFailure(const std::string& name, int error_number) {
  std::fprintf(stderr, "citeweld: %s: %s (error %d)\n", name.c_str(),
               FailureMessage(error_number).c_str(), error_number);
}

void ReportFailure(const std::string& name, const Failure& failure) {
  std::fprintf(stderr, "citeweld: %s: %s (error %d)\n", name.c_str(), FailureText(failure).c_str(),
               failure.ErrorNumber);
}

}  // namespace citeweld
