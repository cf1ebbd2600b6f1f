// The one place where the matcher starts threads: WorkThreads, for the
// judging of the records once all are in (DuplicateMatcher::Finish), and
// for the rows of the lists of duplicates (conversion/duplicate_search.cpp).
#include "dedup/work_threads.h"

#include <algorithm>
#include <chrono>

namespace citeweld {
namespace {

// How long a thread looks for what it waits for before it sleeps: batches
// follow one another within microseconds while records are judged, and
// waking a sleeping thread takes longer than most of them.
constexpr auto kLookAgainFor = std::chrono::microseconds(200);

// Looks at `ready` until it is true or the time is up.
template <typename Ready>
void LookAgain(const Ready& ready) {
  const auto until = std::chrono::steady_clock::now() + kLookAgainFor;
  while (!ready() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

}  // namespace

std::size_t MatcherThreads(std::size_t threads) {
  if (threads == 0) threads = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(threads, 1, WorkThreads::kMaxThreads);
}

WorkThreads::WorkThreads(std::size_t threads) {
  const std::size_t others = MatcherThreads(threads) - 1;
  workers_.reserve(others);
  for (std::size_t t = 0; t < others; ++t) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::exception&) {
      // No more threads to be had (a limit on threads or memory): those
      // started share the work, or without any this one does it all.
      break;
    }
  }
}

WorkThreads::~WorkThreads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  start_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkThreads::Run(std::size_t count, const std::function<void(std::size_t)>& task) {
  if (count == 1 || workers_.empty()) {
    // In order on this thread: the first failure is the lowest-numbered.
    for (std::size_t i = 0; i < count; ++i) task(i);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    finished_ = 0;
    failures_.assign(count, nullptr);
    ++batch_;
  }
  start_.notify_all();
  RunTasks();
  // A worker still on a task of this batch is waited for; one that wakes
  // later finds the batch done, or takes part in the next.
  LookAgain([&] { return finished_.load(std::memory_order_acquire) == count; });
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return finished_ == count_; });
  task_ = nullptr;
  count_ = next_ = 0;
  for (const std::exception_ptr& failure : failures_) {
    if (failure) std::rethrow_exception(failure);
  }
}

void WorkThreads::Work() {
  std::size_t seen = 0;
  for (;;) {
    LookAgain([&] { return batch_.load(std::memory_order_acquire) != seen; });
    {
      std::unique_lock<std::mutex> lock(mutex_);
      start_.wait(lock, [&] { return stop_ || batch_ != seen; });
      if (stop_) return;
      seen = batch_;
    }
    RunTasks();
  }
}

// Takes the batch's next task until none is left.
void WorkThreads::RunTasks() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (next_ < count_) {
    const std::size_t i = next_++;
    const std::function<void(std::size_t)>& task = *task_;
    lock.unlock();
    std::exception_ptr failure;
    try {
      task(i);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    failures_[i] = failure;
    if (++finished_ == count_) done_.notify_one();
  }
}

}  // namespace citeweld
