#include "files/file_wait.h"

#include <poll.h>

#include <cerrno>
#include <utility>

#include "files/failure.h"
#include "files/file_handle.h"

namespace citeweld {
namespace {

// How long one poll may sleep before the hook gets its turn again.
constexpr int kWaitSliceMs = 50;

FileWaitHook& Hook() {
  static FileWaitHook hook;
  return hook;
}

}  // namespace

ScopedFileWaitHook::ScopedFileWaitHook(FileWaitHook hook) : previous_(std::move(Hook())) {
  Hook() = std::move(hook);
}

ScopedFileWaitHook::~ScopedFileWaitHook() { Hook() = std::move(previous_); }

void CallFileWaitHook(FileWait why) {
  if (const FileWaitHook& hook = Hook()) hook(why);
}

void WaitUntilReady(int fd, short events, int give_up_fd) {
  pollfd files[2] = {{fd, events, 0}, {give_up_fd, POLLIN, 0}};
  const nfds_t count = give_up_fd >= 0 ? 2 : 1;
  int timeout = 0;  // first a look without waiting: usually the file is ready
  for (;;) {
    files[0].revents = files[1].revents = 0;
    const int ready = ::poll(files, count, timeout);
    if (ready > 0 && (files[1].revents & POLLIN)) throw Failure(error_number::kDeviceIoError);
    if (ready > 0) return;  // ready, hung up or in error: the next call says which
    if (ready < 0 && errno != EINTR && errno != EAGAIN) {
      throw Failure(ErrorNumberFromErrno(errno));
    }
    // Nothing yet, the slice is over, or a signal came.
    CallFileWaitHook(FileWait::kBlocked);
    timeout = Hook() ? kWaitSliceMs : -1;
  }
}

}  // namespace citeweld
