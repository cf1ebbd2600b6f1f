#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/line_writer.h"
#include "convert/pass_settings.h"
#include "convert/text_reader.h"

namespace citeweld {

/// `line` with a leading run of two or more blanks cut down to one blank.
std::string_view CollapseLeadingBlanks(std::string_view line);

/// Pass two: reads the work file, builds one record from every line that
/// begins with label 0 and writes it as a line of quoted, comma-separated
/// fields. `FieldValues` is resized to the label count and emptied after
/// every record (keeping its capacity). `LineCounter` is set to 0 and
/// advanced per record; `show` (if set) is called after every advance.
/// Flushes `output`, also when a failure (error 7, 61 or 62) abandons the
/// pass, so that the records written before stay in the output.
void ConvertPass(TextReader& work_file, LineWriter& output, const PassSettings& settings,
                 std::vector<std::string>& FieldValues, std::int16_t& LineCounter,
                 const Progress& show);

}  // namespace citeweld
