#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "judge/judge.h"

namespace citeweld {

/// Judges rows on a thread of its own, so that pass two only records them.
/// Rows move to the thread a batch at a time, copied into a few flat arrays,
/// and batches come back to be filled again: no lock and no allocation per
/// row. The rows waiting hold a bounded number of lines, so memory stays
/// small whatever the download. When no thread can be started, it judges
/// each row at once.
class JudgeBehind {
 public:
  /// `labels`: the fields of every row.
  JudgeBehind(Judge& judge, std::size_t labels);
  /// Stops the judging, also of rows still waiting.
  ~JudgeBehind();
  JudgeBehind(const JudgeBehind&) = delete;
  JudgeBehind& operator=(const JudgeBehind&) = delete;

  /// Takes a copy of `row` to be judged. The judge's failure (the reading
  /// by tag's) comes out here once it has happened, or out of Finish().
  void Take(const FormRow& row);
  /// Judges the rows left, then Judge::Finish(); throws the judge's failure.
  void Finish();

 private:
  // Rows one after another: their lines in one array, field after field.
  struct Batch {
    struct Head {
      std::uint64_t first_line, last_line;
      bool untraced;
    };
    std::vector<Head> rows;
    std::vector<std::uint32_t> ends;  // per row and field: where its lines end
    std::vector<std::uint64_t> lines;
    void Clear() {
      rows.clear();
      ends.clear();
      lines.clear();
    }
  };

  void Judging();
  void JudgeBatch(const Batch& batch);
  void Publish();
  [[noreturn]] void Rethrow();

  // A batch goes when it holds this many rows or lines; at most kBatchesAhead
  // batches wait or are being judged, holding at most kLinesAhead lines (or
  // one batch). A batch that grew past kKeptLines (a long row) gives its
  // memory back once judged.
  static constexpr std::size_t kBatchRows = 512;
  static constexpr std::size_t kBatchLines = std::size_t{1} << 14;
  static constexpr std::size_t kBatchesAhead = 4;
  static constexpr std::size_t kLinesAhead = std::size_t{1} << 16;
  static constexpr std::size_t kKeptLines = 2 * kBatchLines;

  Judge& judge_;
  const std::size_t labels_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;        // under mutex_
  std::vector<Batch> spare_;       // under mutex_
  std::size_t batches_ahead_ = 0;  // batches waiting and being judged
  std::size_t lines_ahead_ = 0;    // the lines they hold
  bool done_ = false;              // no more batches come
  bool ended_ = false;             // the thread has judged its last row
  std::atomic<bool> stop_{false};
  std::exception_ptr failure_;  // the judge's, set before ended_
  std::thread thread_;
  bool straight_ = false;  // no thread: rows judged on Take
  Batch filling_;          // the producer's
  std::vector<std::span<const std::uint64_t>> fields_;  // the judging thread's
};

}  // namespace citeweld
