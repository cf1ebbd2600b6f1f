#pragma once

#include <string>

namespace citeweld {

/// Writes the command line's one line for a failed file to standard error:
/// "citeweld: NAME: MESSAGE (error N)", in the program's own message.
void ReportFailure(const std::string& name, int error_number);

}  // namespace citeweld
