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
  LeftOutTag tag;
  SeparatorTags& separators = stats.Separators;
  // The tag whose continuation lines the kept lines now are, if any.
  std::uint8_t stray = SeparatorTags::kNoTag;
  std::uint64_t run_lines = 0;  // lines of the run of left-out lines
  // The entry of the separator written for the run that ends now.
  const auto end_run = [&] {
    stray = tag.size > 0 ? separators.Number(tag.Text()) : SeparatorTags::kNoTag;
    separators.Push(stray, run_lines);
    in_blank_run = false;
    run_lines = 0;
  };
  const LabelProbe probe(settings.LabelLength, settings.PackedLabels);
  while (!download.AtEnd()) {
    const std::string_view line = download.ReadTextLine();
    if (probe.IsLabelLine(line)) {
      ++stats.LinesKept;
      if (in_blank_run) end_run();
      if (line.empty() || line.front() != ' ') stray = SeparatorTags::kNoTag;
      // A kept line that reads like a separator has an entry too: the tag
      // it continues, so that pass two goes on seeing that tag after it.
      if (line == kSeparatorLine) separators.Push(stray, 1);
      work_file.WriteLineWithSlack(line);
    } else {
      ++run_lines;
      tag.Take(line, label_length);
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
  if (in_blank_run) end_run();
  separators.Publish();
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
  } catch (Failure& failure) {
    // A line past the reader's limit: the one after those read.
    if (failure.Limit == PassedLimit::kLine && failure.Line == 0) failure.Line = stats.LinesRead + 1;
    throw;
  }
}

std::uint8_t SeparatorTags::Number(std::string_view tag) {
  const std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    if (tags_[i] == tag) return static_cast<std::uint8_t>(i);
  }
  if (tags_.size() >= kNoTag) return kNoTag;
  tags_.emplace_back(tag);
  return static_cast<std::uint8_t>(tags_.size() - 1);
}

void SeparatorTags::Publish() {
  if (unpublished_.empty()) return;
  const std::lock_guard lock(mutex_);
  published_.insert(published_.end(), unpublished_.begin(), unpublished_.end());
  unpublished_.clear();
}

SeparatorTags::Entry SeparatorTags::Pop() {
  if (taken_.empty()) {
    const std::lock_guard lock(mutex_);
    taken_.swap(published_);
  }
  if (taken_.empty()) return {};  // not reached: pass one publishes it first
  const Entry entry = taken_.front();
  taken_.pop_front();
  return entry;
}

std::string SeparatorTags::Tag(std::uint8_t number) const {
  const std::lock_guard lock(mutex_);
  return number < tags_.size() ? tags_[number] : std::string();
}

}  // namespace citeweld
