#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace citeweld {

/// Asks the disk to start writing a file's bytes while the file is still
/// being written (sync_file_range, without waiting), so that a sync at the
/// end has little left to do. The asking itself costs the writer a good
/// part of a write, so it happens on a thread of its own, started at the
/// first request; without a thread to be had, on the writer's. Failures
/// here are met again, and reported, by the sync at the end.
class EarlyWriteBack {
 public:
  explicit EarlyWriteBack(int fd) : fd_(fd) {}
  /// Stops the thread.
  ~EarlyWriteBack() { Stop(); }
  EarlyWriteBack(const EarlyWriteBack&) = delete;
  EarlyWriteBack& operator=(const EarlyWriteBack&) = delete;

  /// The bytes before `end` may go to the disk.
  void Hand(std::uint64_t end);
  /// Waits for the request in hand and stops the thread (before the file
  /// is closed).
  void Stop();

 private:
  void Run();
  void WriteBack(std::uint64_t begin, std::uint64_t end) const;

  const int fd_;
  std::mutex mutex_;
  std::condition_variable wanted_more_;
  std::uint64_t wanted_ = 0;  // the end of what may go to the disk
  std::uint64_t asked_ = 0;   // the end of what the disk was asked for
  bool stopping_ = false;
  bool straight_ = false;  // no thread: the writer asks
  std::thread thread_;
};

}  // namespace citeweld
