#pragma once

#include <string>
#include <vector>

#include "cli/convert_options.h"
#include "cli/parameter_survey.h"

namespace citeweld {

/// The two readings `citeweld convert` runs, and what they share. Each
/// returns the exit status; a failed file throws a Failure.

/// The form's two passes, with the values left out taken from `survey`.
int ConvertByFormRules(const ConvertOptions& options, const ParameterSurvey& survey);

/// The reading by tag, with what is left out taken from surveys.
int ConvertByTag(const ConvertOptions& options);

}  // namespace citeweld
