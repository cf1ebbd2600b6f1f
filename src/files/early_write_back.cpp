/*
 * Hand publishes how far the file may be written back, and Run asks the system for the stretch
 * from asked_ to there. Only the newest end is kept, so calls made during a request merge: after
 * Hand(100), Hand(200) and Hand(300) may become one request for 100 to 300.
 */
#include "files/early_write_back.h"

#include <fcntl.h>

#include <exception>

namespace citeweld {

void EarlyWriteBack::WriteBack(std::uint64_t begin, std::uint64_t end) const {
  ::sync_file_range(fd_, static_cast<off_t>(begin), static_cast<off_t>(end - begin),
                    SYNC_FILE_RANGE_WRITE);
}

void EarlyWriteBack::Hand(std::uint64_t end) {
  if (!straight_ && !thread_.joinable()) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::exception&) {
      straight_ = true;  // no thread to be had (a limit on threads or memory)
    }
  }
  // No lock is needed, as no second thread exists in this mode.
  if (straight_) {
    WriteBack(asked_, end);
    asked_ = end;
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    wanted_ = end;
  }
  wanted_more_.notify_one();
}

void EarlyWriteBack::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wanted_more_.wait(lock, [this] { return stopping_ || wanted_ > asked_; });
    // Tested instead of stopping_, so a range handed over just before Stop is still requested.
    if (wanted_ <= asked_) return;  // stopping, nothing left
    const std::uint64_t begin = asked_;
    const std::uint64_t end = wanted_;
    asked_ = end;
    lock.unlock();
    WriteBack(begin, end);
    lock.lock();
  }
}

void EarlyWriteBack::Stop() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wanted_more_.notify_one();
  thread_.join();
}

}  // namespace citeweld
