#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "files/byte_stream.h"

namespace citeweld {

/// Called with true when a progress line is drawn on standard error and
/// with false when it is erased, so that a handler of end signals can erase
/// it too (null: nothing is called).
void SetProgressShownHook(void (*hook)(bool shown));

/// The progress line on standard error: the percentage of the download read
/// and the lines read by pass one, the records written by pass two, and
/// MB/s, redrawn at most 10 times a second and erased at the end. Disabled,
/// it does nothing at all. Drawn from pass one's thread, erased from the
/// other once that thread has ended.
class ProgressLine {
 public:
  /// What the line follows: the form's two passes, the one reading by tag,
  /// or the copy of a download that can be read only once.
  enum class Reading { kTwoPasses, kByTag, kCopy };

  explicit ProgressLine(bool enabled, Reading reading = Reading::kTwoPasses)
      : enabled_(enabled), reading_(reading) {}
  ~ProgressLine() { Erase(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool Enabled() const { return enabled_; }

  /// The passes begin: `total` bytes to read (0 when not known); pass one
  /// advances `lines` on the thread that reads, pass two `records` on the
  /// other. The reading by tag shows records only (`lines` may be null).
  void StartPass(std::uint64_t total, const std::uint64_t* lines,
                 const std::atomic<std::uint64_t>* records);
  /// `bytes` of the pass's input have been read.
  void Read(std::uint64_t bytes);
  /// Removes the line from the screen.
  void Erase();

  /// The text of the line for these figures (no line end).
  static std::string Text(std::uint64_t bytes, std::uint64_t total, std::uint64_t lines,
                          std::uint64_t records, double seconds,
                          Reading reading = Reading::kTwoPasses);

 private:
  bool enabled_;
  Reading reading_;
  bool shown_ = false;
  std::uint64_t total_ = 0;
  const std::uint64_t* lines_ = nullptr;
  const std::atomic<std::uint64_t>* records_ = nullptr;
  std::int64_t start_ns_ = 0;
  std::int64_t drawn_ns_ = 0;
};

/// A source that tells a progress line how far its reader has got. It is
/// asked once per buffer refill (a MiB), so the clock is read rarely.
class ProgressSource : public ByteSource {
 public:
  ProgressSource(ByteSource& source, ProgressLine& line) : source_(source), line_(line) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = source_.Read(buffer, size);
    bytes_ += n;
    line_.Read(bytes_);
    return n;
  }

 private:
  ByteSource& source_;
  ProgressLine& line_;
  std::uint64_t bytes_ = 0;
};

}  // namespace citeweld
