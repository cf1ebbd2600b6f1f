#pragma once

#include <string>

#include "screen/shared_state.h"
#include "console/console.h"

namespace citeweld {

/// Where the parameter form begins.
enum class FormStart {
  kMenu,                 // draws the whole form
  kInputFileReentry,     // continues at the input-file entry, drawing nothing
  kPromptRedrawReentry,  // redraws rows 8 to 14, then as kInputFileReentry
};

/// The "REFORMATTING PARAMETERS" form: the user enters the file names, the
/// field count, label length, data column and the labels. On completion it
/// builds PackedLabels and WorkFileName. Esc in any entry, or Q at the
/// required-input prompt, keeps what was stored so far.
void ParameterForm(Console& console, SharedState& state, FormStart start);

/// The number a two-character digit entry holds: its digits, blanks
/// skipped; 0 without digits.
int NumberFromEntry(const std::string& text);

/// The work file's name: the input name up to its first dot, or without its
/// trailing blanks when it has none, followed by ".TMP".
std::string MakeWorkFileName(const std::string& input_file_name);

}  // namespace citeweld
