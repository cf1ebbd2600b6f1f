#include "engine/clean_up_pass.h"

#include <cstring>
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

namespace {

// The first L characters of a left-out line, remembered by the counting
// loop in case continuation lines follow it.
struct LeftOutTag {
  char bytes[16];
  std::size_t size = 0;

  void Take(std::string_view line, std::size_t label_length) {
    // kLineSlack readable bytes follow every line the reader hands out.
    std::memcpy(bytes, line.data(), sizeof bytes);
    size = line.size() < label_length ? line.size() : label_length;
    if (size > sizeof bytes) size = sizeof bytes;
    while (size > 0 && bytes[size - 1] == ' ') --size;
  }
  std::string_view Text() const { return {bytes, size}; }
};

static_assert(kLineSlack >= sizeof(LeftOutTag::bytes));

// The loop of pass one. The instance without counting is the one the
// full-screen program runs; counting adds its work only to the other.
template <bool kCount>
void CleanUpLines(TextReader& download, LineWriter& work_file, const PassSettings& settings,
                  std::int16_t& LineCounter, Progress show, PassStats* stats) {
  // True while the lines since the last label line were all other lines;
  // a flag rather than a count, so that a long run can never wrap.
  bool in_blank_run = false;
  [[maybe_unused]] bool stray = false;  // in a run of continuation lines of a left-out tag
  [[maybe_unused]] LeftOutTag tag;
  const LabelProbe probe(settings.LabelLength, settings.PackedLabels);
  while (!download.AtEnd()) {
    const std::string_view line = download.ReadTextLine();
    if (probe.IsLabelLine(line)) {
      if constexpr (kCount) {
        ++stats->LinesKept;
        const bool blank_led = !line.empty() && line.front() == ' ';
        if (in_blank_run) {
          stray = blank_led && tag.size > 0;
          if (stray) NoteStrayTag(*stats, tag.Text());
        } else if (!blank_led) {
          stray = false;
        }
        if (stray) ++stats->StrayContinuationLines;
      }
      work_file.WriteLineWithSlack(line);
      in_blank_run = false;
    } else {
      if constexpr (kCount) {
        tag.Take(line, static_cast<std::size_t>(settings.LabelLength < 0 ? 0 : settings.LabelLength));
        stray = false;
      }
      if (!in_blank_run) {
        if constexpr (kCount) ++stats->SeparatorLines;
        work_file.WriteLine(kSeparatorLine);
        in_blank_run = true;
      }
    }
    if constexpr (kCount) ++stats->LinesRead;
    LineCounter = NextCount(LineCounter);
    if (show) show(LineCounter);
  }
}

}  // namespace

void NoteStrayTag(PassStats& stats, std::string_view tag) {
  auto& tags = stats.StrayContinuationTags;
  for (const std::string& known : tags) {
    if (known == tag) return;
  }
  if (tags.size() < PassStats::kMaxStrayTags) tags.emplace_back(tag);
}

void CleanUpPass(TextReader& download, LineWriter& work_file, const PassSettings& settings,
                 std::int16_t& LineCounter, Progress show, PassStats* stats) {
  LineCounter = 0;
  try {
    if (stats != nullptr) {
      CleanUpLines<true>(download, work_file, settings, LineCounter, show, stats);
    } else {
      CleanUpLines<false>(download, work_file, settings, LineCounter, show, nullptr);
    }
    work_file.WriteLine(kEndSentinel);
    work_file.Flush();
  } catch (const std::bad_alloc&) {
    throw Failure(error_number::kOutOfMemory);
  }
}

}  // namespace citeweld
