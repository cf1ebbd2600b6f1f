#pragma once

#include <string>

#include "conversion/convert_inputs.h"
#include "cli/option_parser.h"

namespace citeweld {

/// Writes the refusal and `convert`'s usage line; status 2.
int Refuse(const OptionRefusal& refusal);

/// When `output` is the download open as `input`: says so; true.
bool RefuseOutputIsDownload(const std::string& output, const ConvertInput& input);

}  // namespace citeweld
