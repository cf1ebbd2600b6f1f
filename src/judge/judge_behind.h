#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/pass_settings.h"
#include "engine/pass_stats.h"
#include "judge/judge.h"

namespace citeweld {

/// Judges the rows pass two writes on a thread of its own: as pass two's
/// FieldObserver it only notes what it is told, one word per call, and the
/// judging thread makes the rows of those notes and judges them, as a
/// FormRowRecorder and the judge would. Notes move a batch at a time, and
/// batches come back to be filled again: no lock and no allocation per row.
/// The notes waiting are bounded, so memory stays small whatever the
/// download. When no thread can be started, it judges each row at once.
class JudgeBehind : public FieldObserver {
 public:
  /// `labels`: the fields of every row.
  JudgeBehind(Judge& judge, std::size_t labels);
  /// Stops the judging, also of rows still waiting.
  ~JudgeBehind() override;
  JudgeBehind(const JudgeBehind&) = delete;
  JudgeBehind& operator=(const JudgeBehind&) = delete;

  void RecordStarts(std::uint64_t line) override;
  void Set(int field, std::uint64_t line) override { Trace(kSet, field, line); }
  void Add(int field, std::uint64_t line) override { Trace(kAdd, field, line); }
  void Clear(int field) override {
    if (!untraced_) Note(kClear, field, 0);
  }
  /// Also where the judge's failure (the reading by tag's) comes out, once
  /// it has happened; else out of Finish().
  void RecordEnds(std::uint64_t last_line) override;

  /// Judges the rows left, then Judge::Finish(); throws the judge's failure.
  void Finish();

 private:
  // A note: what it is (3 bits), the field (4 bits), the line (the rest).
  enum Kind : std::uint64_t { kStart, kSet, kAdd, kClear, kUntraced, kEnd };
  static constexpr int kKindBits = 3, kFieldBits = 4;
  static_assert(kMaxLabels <= 1 << kFieldBits);
  struct Batch {
    std::vector<std::uint64_t> notes;
    std::size_t rows = 0;
  };

  void Note(Kind kind, int field, std::uint64_t line) {
    filling_.notes.push_back(kind | static_cast<std::uint64_t>(field) << kKindBits |
                             line << (kKindBits + kFieldBits));
  }
  void Trace(Kind kind, int field, std::uint64_t line);
  void Judging();
  void Replay(const Batch& batch);
  void Publish();
  [[noreturn]] void Rethrow();

  // A batch goes when it holds this many rows or notes; at most
  // kBatchesAhead batches wait or are being judged, holding at most
  // kNotesAhead notes (or one batch). A batch that grew past kKeptNotes (a
  // long row) gives its memory back once judged.
  static constexpr std::size_t kBatchRows = 512;
  static constexpr std::size_t kBatchNotes = std::size_t{1} << 14;
  static constexpr std::size_t kBatchesAhead = 4;
  static constexpr std::size_t kNotesAhead = std::size_t{1} << 16;
  static constexpr std::size_t kKeptNotes = 2 * kBatchNotes;

  Judge& judge_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;        // under mutex_
  std::vector<Batch> spare_;       // under mutex_
  std::size_t batches_ahead_ = 0;  // batches waiting and being judged
  std::size_t notes_ahead_ = 0;    // the notes they hold
  bool done_ = false;              // no more batches come
  bool ended_ = false;             // the thread has judged its last row
  std::atomic<bool> stop_{false};  // looked at once a row
  std::exception_ptr failure_;     // the judge's, set before ended_
  std::thread thread_;
  bool straight_ = false;  // no thread: rows judged as they end
  // Pass two's side, and the judging side (the row being made of the
  // notes), each on cache lines of its own, which the other thread does
  // not write.
  alignas(64) Batch filling_;
  std::size_t traced_ = 0;  // lines of the row so far
  bool untraced_ = false;   // the row is too long to trace
  alignas(64) FormRow row_;
};

}  // namespace citeweld
