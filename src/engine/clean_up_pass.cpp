#include "engine/clean_up_pass.h"

#include <new>

#include "engine/label_probe.h"
#include "files/failure.h"

namespace citeweld {

bool IsLabelLine(std::string_view line, int label_length, std::string_view packed_labels) {
  const std::size_t l = label_length < 0 ? 0 : static_cast<std::size_t>(label_length);
  const std::string_view probe =
      (line.size() == l + 1 && line[l] == ' ') ? line : line.substr(0, l);
  // An empty probe counts as found at the first position; only the first
  // occurrence counts, so a match at the first position is never a label.
  if (probe.empty() || packed_labels.starts_with(probe)) return false;
  return packed_labels.find(probe, 1) != std::string_view::npos;
}

// The reader leaves the room behind each line that the writer's block copy needs.
static_assert(kLineSlack >= kWriteSlack);

void CleanUpPass(TextReader& download, LineWriter& work_file, const PassSettings& settings,
                 std::int16_t& LineCounter, Progress show, PassStats* stats) {
  if (stats != nullptr) {
    CountingCleanUpPass(download, work_file, settings, LineCounter, show, *stats);
    return;
  }
  LineCounter = 0;
  // True while the lines since the last label line were all other lines;
  // a flag rather than a count, so that a long run can never wrap.
  bool in_blank_run = false;
  try {
    const LabelProbe probe(settings.LabelLength, settings.PackedLabels);
    while (!download.AtEnd()) {
      const std::string_view line = download.ReadTextLine();
      if (probe.IsLabelLine(line)) {
        work_file.WriteLineWithSlack(line);
        in_blank_run = false;
      } else if (!in_blank_run) {
        work_file.WriteLine(kSeparatorLine);
        in_blank_run = true;
      }
      LineCounter = NextCount(LineCounter);
      if (show) show(LineCounter);
    }
    work_file.WriteLine(kEndSentinel);
    work_file.Flush();
  } catch (const std::bad_alloc&) {
    throw Failure(error_number::kOutOfMemory);
  }
}

}  // namespace citeweld
