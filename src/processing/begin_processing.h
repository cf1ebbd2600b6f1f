#pragma once

#include "screen/shared_state.h"
#include "console/console.h"

namespace citeweld {

/// Runs the whole conversion behind "Begin Processing File": refuses without
/// parameters, draws the processing screen, runs pass one into the work file
/// and pass two into the output file, deletes the work file, shows
/// "Processing Complete" and waits for a key. Failures go to the ErrorTrap.
void BeginProcessing(Console& console, SharedState& state);

/// True when the work file would be the input file or the output file, after
/// name resolution; a conversion would then destroy the download or report
/// success with an empty result.
bool WorkFileClashes(const ConversionParameters& parameters);

}  // namespace citeweld
