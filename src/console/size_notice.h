#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace citeweld {

/// The notice shown instead of the screen while the terminal is smaller than
/// 80 x 25, as the lines that fit its width: "CITEWELD needs a terminal of
/// at least 80 x 25; this one is COLUMNS x ROWS. Please enlarge it."
std::vector<std::string> SizeNoticeLines(int columns, int rows);

/// Splits text into lines of at most `width` characters at blanks; a word
/// wider than that is cut.
std::vector<std::string> WrapWords(std::string_view text, int width);

}  // namespace citeweld
