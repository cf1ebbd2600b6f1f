#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_writer.h"
#include "engine/pass_settings.h"
#include "engine/pass_stats.h"
#include "engine/text_reader.h"

namespace citeweld {

/// The blanks at the start of `line`.
inline std::size_t LeadingBlanks(std::string_view line) {
  std::size_t blanks = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: the first byte that is not a blank is the
    // lowest nonzero byte of the word XOR eight blanks.
    while (line.size() - blanks >= 8) {
      std::uint64_t word;
      std::memcpy(&word, line.data() + blanks, 8);
      word ^= 0x2020202020202020u;
      if (word != 0) return blanks + static_cast<std::size_t>(std::countr_zero(word)) / 8;
      blanks += 8;
    }
  }
  while (blanks < line.size() && line[blanks] == ' ') ++blanks;
  return blanks;
}

/// `line` with a leading run of two or more blanks cut down to one blank.
inline std::string_view CollapseLeadingBlanks(std::string_view line) {
  const std::size_t blanks = LeadingBlanks(line);
  if (blanks >= 2) line.remove_prefix(blanks - 1);
  return line;
}

/// Pass two: reads the work file, builds one record from every line that
/// begins with label 0 and writes it as a line of quoted, comma-separated
/// fields. `FieldValues` is resized to the label count and emptied after
/// every record (keeping its capacity). `LineCounter` is set to 0 and
/// advanced per record; `show` (if set) is called after every advance.
/// Flushes `output`, also when a failure (error 7, 61 or 62) abandons the
/// pass, so that the records written before stay in the output. With
/// `stats`, also counts the records, those that hold more than one citation
/// and the empty fields per label.
void ConvertPass(TextReader& work_file, LineWriter& output, const PassSettings& settings,
                 std::vector<std::string>& FieldValues, std::int16_t& LineCounter,
                 Progress show, PassStats* stats = nullptr);

}  // namespace citeweld
