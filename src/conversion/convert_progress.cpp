/*
 * Draws a single progress line on standard error and redraws it in place. StartPass sets the
 * counters and the clock, Read redraws from them when enough time has passed, and Erase wipes the
 * line. The hook is told when a line appears and when it is gone.
 */
#include "conversion/convert_progress.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>


namespace citeweld {
namespace {

// Told whether a progress line stands on standard error (for the end signals).
void (*shown_hook)(bool) = nullptr;

}  // namespace

// One hook serves the whole process; null turns the notices off.
void SetProgressShownHook(void (*hook)(bool shown)) { shown_hook = hook; }
namespace {

// The monotonic clock is not moved by changes to the system time, so differences between two
// readings stay usable.
std::int64_t NowNs() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // The seconds are widened to 64 bits before the multiplication, which would overflow a 32-bit
  // type.
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr std::int64_t kRedrawNs = 100000000;  // at most 10 redraws a second

// write may take only part of the text, so the loop goes on from where it stopped.
void WriteToStderr(const std::string& text) {
  const char* data = text.data();
  std::size_t size = text.size();
  while (size > 0) {
    const ssize_t n = ::write(STDERR_FILENO, data, size);
    if (n <= 0) return;  // a progress line is not worth failing for
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string ProgressLine::Text(std::uint64_t bytes, std::uint64_t total, std::uint64_t lines,
                               std::uint64_t records, double seconds, Reading reading) {
  // snprintf cuts a longer text off at 159 characters and its end mark.
  char text[160];
  const bool by_tag = reading == Reading::kByTag;
  if (reading == Reading::kCopy) {
    std::snprintf(text, sizeof text, "citeweld: copying the download to read it twice: %.0f MB; %.0f MB/s",
                  static_cast<double>(bytes) / 1e6,
                  seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0);
    return text;
  }
  int used = std::snprintf(text, sizeof text, by_tag ? "citeweld:" : "citeweld: pass 1:");
  if (total > 0) {
    // A total of 0 means unknown and shows no percentage. Rounding is downwards, so 199 of 200
    // bytes show 99 and 100 appears only once all are read; the first case also caps a source that
    // grew.
    const std::uint64_t percent = bytes >= total ? 100 : bytes * 100 / total;
    used += std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), " %3llu%%,",
                          static_cast<unsigned long long>(percent));
  }
  const double mb_per_s = seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0;
  if (by_tag) {
    std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used),
                  " %llu records; %.0f MB/s", static_cast<unsigned long long>(records), mb_per_s);
  } else {
    std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used),
                  " %llu lines; pass 2: %llu records; %.0f MB/s",
                  static_cast<unsigned long long>(lines), static_cast<unsigned long long>(records),
                  mb_per_s);
  }
  return text;
}

// The two pointers are kept and read at each redraw, so what they point to must outlive the pass.
// Either may be null, which counts as 0.
void ProgressLine::StartPass(std::uint64_t total, const std::uint64_t* lines,
                             const std::atomic<std::uint64_t>* records) {
  total_ = total;
  lines_ = lines;
  records_ = records;
  if (!enabled_) return;
  start_ns_ = NowNs();
  drawn_ns_ = start_ns_;  // a run shorter than a tenth of a second shows nothing
}

// `bytes` is the sum since the start of the pass, not the size of the last read, as the speed is
// worked out from it.
void ProgressLine::Read(std::uint64_t bytes) {
  if (!enabled_) return;
  const std::int64_t now = NowNs();
  if (now - drawn_ns_ < kRedrawNs) return;
  drawn_ns_ = now;
  const double seconds = static_cast<double>(now - start_ns_) / 1e9;
  // Told before the line is written, and in Erase only after it is wiped, so the hook never hears
  // "gone" while a line stands.
  if (shown_hook != nullptr) shown_hook(true);
  shown_ = true;
  const std::uint64_t lines = lines_ ? *lines_ : 0;
  // Relaxed order is enough for a number that is only displayed.
  const std::uint64_t records = records_ ? records_->load(std::memory_order_relaxed) : 0;
  // Appended in turn: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // literal + a temporary string.
  WriteToStderr(std::string("\r")
                    .append(Text(bytes, total_, lines, records, seconds, reading_))
                    .append("\033[K"));
}

// Does nothing when no line stands, so it can be called after a pass too short to draw one.
void ProgressLine::Erase() {
  if (!shown_) return;
  WriteToStderr("\r\033[K");
  shown_ = false;
  if (shown_hook != nullptr) shown_hook(false);
}

}  // namespace citeweld
