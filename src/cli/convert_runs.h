#pragma once

#include <string>
#include <vector>

#include "cli/convert.h"
#include "cli/convert_inputs.h"
#include "cli/convert_options.h"
#include "cli/option_parser.h"

namespace citeweld {

/// The two readings `citeweld convert` runs, and what they share. Each
/// returns the exit status; a failed file throws a Failure.

/// The form's two passes, with the values left out taken from `survey`.
int ConvertByFormRules(const ConvertOptions& options, const ParameterSurvey& survey);

/// The reading by tag, with what is left out taken from surveys.
int ConvertByTag(const ConvertOptions& options);

/// Writes the refusal and the usage line; status 2.
int Refuse(const OptionRefusal& refusal);

/// "A,B,C".
std::string CommaJoined(const std::vector<std::string>& items);

/// When `output` is the download open as `input`: says so; status 2.
bool RefuseOutputIsDownload(const std::string& output, const ConvertInput& input);

}  // namespace citeweld
