// Pass one with the counts an account of the conversion needs.
#include <cstring>
#include <new>

#include "engine/clean_up_pass.h"
#include "engine/label_probe.h"
#include "files/failure.h"

namespace citeweld {
namespace {

// The first L characters of a left-out line, remembered in case
// continuation lines follow it.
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

// CleanUpPass's loop, counting as it goes.
void CountLines(TextReader& download, LineWriter& work_file, const PassSettings& settings,
                std::int16_t& LineCounter, Progress show, PassStats& stats) {
  const std::size_t label_length =
      static_cast<std::size_t>(settings.LabelLength < 0 ? 0 : settings.LabelLength);
  bool in_blank_run = false;
  bool stray = false;  // in a run of continuation lines of a left-out tag
  LeftOutTag tag;
  const LabelProbe probe(settings.LabelLength, settings.PackedLabels);
  while (!download.AtEnd()) {
    const std::string_view line = download.ReadTextLine();
    if (probe.IsLabelLine(line)) {
      ++stats.LinesKept;
      const bool blank_led = !line.empty() && line.front() == ' ';
      if (in_blank_run) {
        stray = blank_led && tag.size > 0;
        if (stray) NoteStrayTag(stats, tag.Text());
      } else if (!blank_led) {
        stray = false;
      }
      if (stray) ++stats.StrayContinuationLines;
      work_file.WriteLineWithSlack(line);
      in_blank_run = false;
    } else {
      tag.Take(line, label_length);
      stray = false;
      if (!in_blank_run) {
        ++stats.SeparatorLines;
        work_file.WriteLine(kSeparatorLine);
        in_blank_run = true;
      }
    }
    ++stats.LinesRead;
    LineCounter = NextCount(LineCounter);
    if (show) show(LineCounter);
  }
}

}  // namespace

void CountingCleanUpPass(TextReader& download, LineWriter& work_file, const PassSettings& settings,
                         std::int16_t& LineCounter, Progress show, PassStats& stats) {
  LineCounter = 0;
  try {
    CountLines(download, work_file, settings, LineCounter, show, stats);
    work_file.WriteLine(kEndSentinel);
    work_file.Flush();
  } catch (const std::bad_alloc&) {
    throw Failure(error_number::kOutOfMemory);
  }
}

void NoteStrayTag(PassStats& stats, std::string_view tag) {
  auto& tags = stats.StrayContinuationTags;
  for (const std::string& known : tags) {
    if (known == tag) return;
  }
  if (tags.size() < PassStats::kMaxStrayTags) tags.emplace_back(tag);
}

}  // namespace citeweld
