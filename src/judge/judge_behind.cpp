/*
 * Moves judging off the thread that reports the rows: that thread packs each event into one number
 * and gathers the numbers in batches, and a second thread replays them into FormRows for the
 * judge. The mutex guards the queue and its totals, and one condition variable wakes both sides.
 * Finish drains the queue and passes on a failure; destruction without it drops the batches still
 * waiting.
 */
#include "judge/judge_behind.h"

#include <system_error>
#include <utility>

#include "files/failure.h"

namespace citeweld {

JudgeBehind::JudgeBehind(Judge& judge, std::size_t labels) : judge_(judge) {
  row_.fields.resize(labels);
  try {
    thread_ = std::thread([this] { Judging(); });
  } catch (const std::system_error&) {
    straight_ = true;  // no thread to spare: pass two judges too
  }
}

void JudgeBehind::RecordStarts(std::uint64_t line) {
  traced_ = 0;
  untraced_ = false;
  Note(kStart, 0, line);
}

// A line that the field now holds: noted, unless the row has more lines
// than are worth holding (FormRow::kMostLines); then only its span counts.
void JudgeBehind::Trace(Kind kind, int field, std::uint64_t line) {
  if (untraced_) return;
  // The 262145th line leaves a kUntraced note in place of its own, and the row's later lines are
  // skipped.
  if (++traced_ > FormRow::kMostLines) {
    untraced_ = true;
    Note(kUntraced, 0, 0);
    return;
  }
  Note(kind, field, line);
}

void JudgeBehind::RecordEnds(std::uint64_t last_line) {
  Note(kEnd, 0, last_line);
  ++filling_.rows;
  if (straight_) {
    Replay(filling_);
    filling_.notes.clear();
    filling_.rows = 0;
    return;
  }
  if (filling_.rows >= kBatchRows || filling_.notes.size() >= kBatchNotes) Publish();
}

// Hands the batch being filled over, once there is room; takes a spare one.
void JudgeBehind::Publish() {
  std::unique_lock lock(mutex_);
  // With nothing ahead, a batch of whatever size is let through; otherwise one with more than
  // kNotesAhead notes would wait forever.
  changed_.wait(lock, [&] {
    return ended_ || batches_ahead_ == 0 ||
           (batches_ahead_ < kBatchesAhead && notes_ahead_ + filling_.notes.size() <= kNotesAhead);
  });
  if (ended_) {
    lock.unlock();
    Rethrow();  // the judge stopped early: it failed
  }
  ++batches_ahead_;
  notes_ahead_ += filling_.notes.size();
  ready_.push_back(std::move(filling_));
  filling_ = Batch();
  if (!spare_.empty()) {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  changed_.notify_all();
}

void JudgeBehind::Judging() {
  try {
    for (;;) {
      Batch batch;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || done_ || !ready_.empty(); });
        // done_ alone does not end the loop: batches still queued are judged first, while stop_
        // leaves them.
        if (stop_ || ready_.empty()) break;
        batch = std::move(ready_.front());
        ready_.pop_front();
      }
      Replay(batch);
      const std::size_t notes = batch.notes.size();
      if (batch.notes.capacity() > kKeptNotes) std::vector<std::uint64_t>().swap(batch.notes);
      batch.notes.clear();
      batch.rows = 0;
      {
        const std::lock_guard lock(mutex_);
        // Only now does the batch stop counting as ahead, so the limits cover the one being judged
        // as well as those queued.
        --batches_ahead_;
        notes_ahead_ -= notes;
        spare_.push_back(std::move(batch));
      }
      changed_.notify_all();
    }
  } catch (...) {
    const std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

// Makes the rows of the notes, as a FormRowRecorder does, and judges each.
void JudgeBehind::Replay(const Batch& batch) {
  constexpr std::uint64_t kKindMask = (std::uint64_t{1} << kKindBits) - 1;
  constexpr std::uint64_t kFieldMask = (std::uint64_t{1} << kFieldBits) - 1;
  for (const std::uint64_t note : batch.notes) {
    // A note holds the kind in its lowest bits, the field above it and the line on top.
    const std::uint64_t line = note >> (kKindBits + kFieldBits);
    auto& lines = row_.fields[static_cast<std::size_t>(note >> kKindBits & kFieldMask)];
    switch (static_cast<Kind>(note & kKindMask)) {
      case kStart:
        row_.first_line = line;
        row_.untraced = false;
        for (auto& field : row_.fields) field.clear();
        break;
      case kSet:
        lines.clear();
        lines.push_back(line);
        break;
      case kAdd:
        lines.push_back(line);
        break;
      case kClear:
        lines.clear();
        break;
      case kUntraced:
        row_.untraced = true;
        for (auto& field : row_.fields) std::vector<std::uint64_t>().swap(field);
        break;
      case kEnd:
        // A row that starts at 40 and is told 39 as its end gets 40, so its span never runs
        // backwards.
        row_.last_line = line > row_.first_line ? line : row_.first_line;
        judge_.Row(row_);
        if (stop_.load(std::memory_order_relaxed)) return;
        break;
    }
  }
}

void JudgeBehind::Rethrow() {
  // Joining first makes the thread's last writes visible, so failure_ can be read without the
  // lock.
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  throw Failure(error_number::kDeviceIoError);
}

void JudgeBehind::Finish() {
  if (!straight_) {
    if (!filling_.notes.empty()) Publish();
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
    if (failure_) std::rethrow_exception(failure_);
  }
  // By now the thread has been joined or never started, so no other thread is still calling the
  // judge.
  judge_.Finish();
}

JudgeBehind::~JudgeBehind() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

}  // namespace citeweld
