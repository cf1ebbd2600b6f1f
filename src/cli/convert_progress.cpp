/*
 * Draws one line on standard error that is overwritten as a pass reads on. StartPass sets the
 * clock and what to count, Read redraws at most every tenth of a second, and Erase clears the line
 * if one was drawn.
 */
#include "cli/convert_progress.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "cli/convert_files.h"

namespace citeweld {
namespace {

// The monotonic clock does not jump when the system time is set, so differences between two
// readings hold.
std::int64_t NowNs() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr std::int64_t kRedrawNs = 100000000;  // at most 10 redraws a second

void WriteToStderr(const std::string& text) {
  const char* data = text.data();
  std::size_t size = text.size();
  while (size > 0) {
    // A write may take only part of the text; the loop sends the rest.
    const ssize_t n = ::write(STDERR_FILENO, data, size);
    if (n <= 0) return;  // a progress line is not worth failing for
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string ProgressLine::Text(int pass, std::uint64_t bytes, std::uint64_t total,
                               std::uint64_t count, const char* unit, double seconds) {
  char text[160];
  const char* what = pass == 1 ? "cleaning up" : "converting";
  int used = std::snprintf(text, sizeof text, "citeweld: pass %d of 2, %s", pass, what);
  if (total > 0) {
    // Rounded down, so 100 appears only once all bytes are read: 199 of 200 gives 99. A total of 0
    // shows no percentage.
    const std::uint64_t percent = bytes >= total ? 100 : bytes * 100 / total;
    used += std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), "  %3llu%%",
                          static_cast<unsigned long long>(percent));
  }
  const double mb_per_s = seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0;
  std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), "  %llu %s  %.0f MB/s",
                static_cast<unsigned long long>(count), unit, mb_per_s);
  return text;
}

// `counter` and `unit` are kept as pointers and read at each redraw, so they must outlive the
// pass. Without a counter the count shows as 0.
void ProgressLine::StartPass(int pass, std::uint64_t total, const std::uint64_t* counter,
                             const char* unit) {
  pass_ = pass;
  total_ = total;
  counter_ = counter;
  unit_ = unit;
  if (!enabled_) return;
  start_ns_ = NowNs();
  drawn_ns_ = start_ns_;  // a pass shorter than a tenth of a second shows nothing
}

void ProgressLine::Read(std::uint64_t bytes) {
  if (!enabled_) return;
  const std::int64_t now = NowNs();
  if (now - drawn_ns_ < kRedrawNs) return;
  drawn_ns_ = now;
  const double seconds = static_cast<double>(now - start_ns_) / 1e9;
  // Set before drawing, and cleared in Erase only after the line is gone, so the flag covers the
  // whole time the line may be visible.
  SignalCleanup::ProgressShown(true);
  shown_ = true;
  // Returns to the line's start and clears what a longer earlier text left behind.
  WriteToStderr("\r" + Text(pass_, bytes, total_, counter_ ? *counter_ : 0, unit_, seconds) +
                "\033[K");
}

void ProgressLine::Erase() {
  if (!shown_) return;
  WriteToStderr("\r\033[K");
  shown_ = false;
  SignalCleanup::ProgressShown(false);
}

}  // namespace citeweld
