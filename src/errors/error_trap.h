#pragma once

#include "screen/shared_state.h"
#include "console/console.h"
#include "files/failure.h"
#include "screen/resume.h"

namespace citeweld {

/// Thrown by the ErrorTrap for an error number it does not handle: the
/// program ends with the standard report of an unhandled error.
struct UnhandledError {
  int ErrorNumber;
};

/// The one error handler: shows the failure's message on the status line,
/// waits for a key, closes the abandoned operation's files, resets the name
/// the next screen asks for, and returns where work continues. Throws
/// UnhandledError for a number outside its list.
ResumePoint ErrorTrap(Console& console, SharedState& state, int ErrorNumber,
                      ErrorPlace place);

}  // namespace citeweld
