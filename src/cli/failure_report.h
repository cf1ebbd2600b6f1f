#pragma once

#include <string>

#include "files/failure.h"

namespace citeweld {

/// Writes the command line's one line for a failed file to standard error:
/// "citeweld: NAME: MESSAGE (error N)", in the program's own message.
void ReportFailure(const std::string& name, int error_number);
/// The same for a failure thrown: a limit of the text passed is named
/// with its line ("line 3 is longer than 256 MiB, ...").
void ReportFailure(const std::string& name, const Failure& failure);

}  // namespace citeweld
