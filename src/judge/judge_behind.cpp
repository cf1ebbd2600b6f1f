#include "judge/judge_behind.h"

#include <system_error>
#include <utility>

#include "files/failure.h"

namespace citeweld {

JudgeBehind::JudgeBehind(Judge& judge, std::size_t labels)
    : judge_(judge), labels_(labels), fields_(labels) {
  try {
    thread_ = std::thread([this] { Judging(); });
  } catch (const std::system_error&) {
    straight_ = true;  // no thread to spare: pass two judges too
  }
}

void JudgeBehind::Take(const FormRow& row) {
  if (straight_) {
    judge_.Row(row);
    return;
  }
  filling_.rows.push_back({row.first_line, row.last_line, row.untraced});
  for (std::size_t f = 0; f < labels_; ++f) {
    if (f < row.fields.size()) {
      filling_.lines.insert(filling_.lines.end(), row.fields[f].begin(), row.fields[f].end());
    }
    filling_.ends.push_back(static_cast<std::uint32_t>(filling_.lines.size()));
  }
  if (filling_.rows.size() >= kBatchRows || filling_.lines.size() >= kBatchLines) Publish();
}

// Hands the batch being filled over, once there is room; takes a spare one.
void JudgeBehind::Publish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    return ended_ || batches_ahead_ == 0 ||
           (batches_ahead_ < kBatchesAhead && lines_ahead_ + filling_.lines.size() <= kLinesAhead);
  });
  if (ended_) {
    lock.unlock();
    Rethrow();  // the judge stopped early: it failed
  }
  ++batches_ahead_;
  lines_ahead_ += filling_.lines.size();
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
        if (stop_ || ready_.empty()) break;
        batch = std::move(ready_.front());
        ready_.pop_front();
      }
      JudgeBatch(batch);
      const std::size_t lines = batch.lines.size();
      if (batch.lines.capacity() > kKeptLines) std::vector<std::uint64_t>().swap(batch.lines);
      batch.Clear();
      {
        const std::lock_guard lock(mutex_);
        --batches_ahead_;
        lines_ahead_ -= lines;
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

// Judges the rows of `batch`, each seen in place.
void JudgeBehind::JudgeBatch(const Batch& batch) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < batch.rows.size() && !stop_.load(std::memory_order_relaxed); ++i) {
    for (std::size_t f = 0; f < labels_; ++f) {
      const std::size_t end = batch.ends[i * labels_ + f];
      fields_[f] = {batch.lines.data() + start, end - start};
      start = end;
    }
    const Batch::Head& head = batch.rows[i];
    judge_.Row(FormRowView{head.first_line, head.last_line, head.untraced, fields_});
  }
}

void JudgeBehind::Rethrow() {
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  throw Failure(error_number::kDeviceIoError);
}

void JudgeBehind::Finish() {
  if (!straight_) {
    if (!filling_.rows.empty()) Publish();
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
    if (failure_) std::rethrow_exception(failure_);
  }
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
