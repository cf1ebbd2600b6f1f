/*
 * Builds the closing account as one string and returns it, leaving the writing to the caller: a
 * summary line that is there for any input, then the judge's warnings, then the line on empty
 * fields.
 */
#include "conversion/form_account.h"

#include <cstdint>

#include "files/file_names.h"
#include "files/message_words.h"
#include "judge/judge_words.h"

namespace citeweld {
std::string ConversionAccount(const PassStats& stats, const JudgeCounts& judged,
                              const PassSettings& settings, const std::string& output) {
  // Lines left out are not counted but derived: 10 read and 7 kept give "3 left out", so both
  // counts must come from the same pass.
  std::string text = "citeweld: " + Count(stats.Records, "row", "rows") + " written to " +
                     PrintedName(ShownName(output, true)) + " for " +
                     Count(judged.records, "record", "records") + "; " +
                     Count(stats.LinesRead, "line", "lines") + " read, " +
                     std::to_string(stats.LinesKept) + " kept, " +
                     std::to_string(stats.LinesRead - stats.LinesKept) + " left out\n";
  for (const std::string& finding : JudgeFindings(judged, settings)) {
    text += "citeweld: warning: " + finding + "\n";
  }
  // An empty answer adds no line.
  if (const std::string empty = EmptyForLack(judged, settings); !empty.empty()) {
    text += "citeweld: empty, as the records have no text for the tag: " + empty + "\n";
  }
  return text;
}

}  // namespace citeweld
