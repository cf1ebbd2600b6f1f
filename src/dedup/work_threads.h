#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace citeweld {

/// The threads that judge the records once all are in (and make the rows of
/// the lists of duplicates): started once, they run batches of numbered
/// tasks, this thread among them. Each task writes
/// only what is its own, so that what a batch makes never depends on which
/// thread ran which task, or on how many there were.
class WorkThreads {
 public:
  /// The most threads a matcher uses.
  static constexpr std::size_t kMaxThreads = 16;

  /// `threads` in all, this one among them (MatcherThreads). Fewer when the
  /// system gives no more: the tasks then run on those there are, or all
  /// on this one.
  explicit WorkThreads(std::size_t threads);
  /// Ends the threads.
  ~WorkThreads();
  WorkThreads(const WorkThreads&) = delete;
  WorkThreads& operator=(const WorkThreads&) = delete;

  /// The threads that run tasks, this one among them.
  std::size_t Size() const { return workers_.size() + 1; }

  /// Runs task(0) to task(count - 1), each once, and returns when all are
  /// done; a task's failure is rethrown then, the lowest-numbered one's.
  void Run(std::size_t count, const std::function<void(std::size_t)>& task);

 private:
  void Work();
  void RunTasks();

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_;  // a batch, or the end
  std::condition_variable done_;   // the batch's last task is done
  std::atomic<std::size_t> batch_ = 0;  // counts the batches begun
  bool stop_ = false;
  // The batch under way.
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;      // the next task to take
  std::atomic<std::size_t> finished_ = 0;  // tasks done
  std::vector<std::exception_ptr> failures_;
};

/// The threads the matcher uses: `threads`, or with 0 one per hardware
/// thread; from 1 to WorkThreads::kMaxThreads.
std::size_t MatcherThreads(std::size_t threads);

}  // namespace citeweld
