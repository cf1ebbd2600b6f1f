/*
 * Builds the notice for a terminal that is too small and breaks it into lines by filling each with
 * as many words as fit.
 */
#include "console/size_notice.h"

#include "console/screen.h"

namespace citeweld {

std::vector<std::string> SizeNoticeLines(int columns, int rows) {
  const std::string text = "CITEWELD needs a terminal of at least " + std::to_string(kScreenColumns) +
                           " x " + std::to_string(kScreenRows) + "; this one is " +
                           std::to_string(columns) + " x " + std::to_string(rows) +
                           ". Please enlarge it.";
  return WrapWords(text, columns);
}

std::vector<std::string> WrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width <= 0) return lines;
  const auto w = static_cast<std::size_t>(width);
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    while (!word.empty()) {
      // One column goes to the joining blank: width 10 with 4 used leaves 5. The test keeps the
      // unsigned subtraction from wrapping on a full line.
      const std::size_t room = line.empty() ? w : (line.size() + 1 < w ? w - line.size() - 1 : 0);
      if (word.size() <= room) {
        if (!line.empty()) line.push_back(' ');
        line.append(word);
        word = {};
      } else if (!line.empty()) {
        // The word is kept and tried again on the empty line.
        lines.push_back(line);
        line.clear();
      } else {  // a word wider than the terminal is cut
        lines.emplace_back(word.substr(0, w));
        // At width 4, "terminal" gives the line "term"; "inal" then starts a line that later words
        // may join.
        word.remove_prefix(w);
      }
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace citeweld
