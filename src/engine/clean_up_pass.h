#pragma once

#include <cstdint>
#include <string_view>

#include "engine/line_writer.h"
#include "engine/pass_settings.h"
#include "engine/pass_stats.h"
#include "engine/text_reader.h"

namespace citeweld {

/// The line standing for a run of lines that are not label lines: 12 blanks.
inline constexpr std::string_view kSeparatorLine = "            ";
/// The last line of every work file: 30 blanks.
inline constexpr std::string_view kEndSentinel = "                              ";

/// True when pass one keeps `line`: its probe (the first L characters, or
/// all L + 1 when they end in the line's only blank after the label) occurs
/// in `packed_labels` first at a position after the first character.
bool IsLabelLine(std::string_view line, int label_length, std::string_view packed_labels);

/// Pass one: copies the label lines of `download` to `work_file`, one
/// separator line for every run of other lines, then the end sentinel.
/// `LineCounter` is set to 0 and advanced per line read; `show` (if set) is
/// called after every advance. Flushes `work_file` before returning. With
/// `stats`, also counts into it what an account of the conversion needs.
void CleanUpPass(TextReader& download, LineWriter& work_file, const PassSettings& settings,
                 std::int16_t& LineCounter, Progress show, PassStats* stats = nullptr);

/// CleanUpPass counting into `stats`: a loop of its own, in a file of its
/// own, so that the loop the full-screen program runs stays as it was.
void CountingCleanUpPass(TextReader& download, LineWriter& work_file, const PassSettings& settings,
                     std::int16_t& LineCounter, Progress show, PassStats& stats);

}  // namespace citeweld
