/*
 * Reads an adapter's output by polling its descriptor together with the adapter's exit watch.
 * Until the exit is noticed a read waits without limit; after that it waits at most 500 ms for
 * more bytes, and the drain closes 5 s after the exit was noticed. That state is kept between
 * calls.
 */
#include "debugger/AdapterOutput.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zarn::debugger {

ssize_t AdapterOutput::read(char* into, std::size_t size) {
  while (true) {
    pollfd watch[2] = {{fd_.get(), POLLIN, 0}, {adapter_ ? adapter_->exit_watch() : -1, POLLIN, 0}};
    bool watching_exit = adapter_ && !adapter_ended_;
    int timeout = -1;
    if (adapter_ended_) {
      // Rounded up, so a remaining fraction of a millisecond still counts as 1 and not as an
      // expired drain. With 200 ms left, poll waits 200 and not the usual 500.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(drain_until_ - std::chrono::steady_clock::now());
      if (left.count() <= 0) return 0;
      timeout = static_cast<int>(std::min(left, kQuietAfterEnd).count());
    }
    int ready = ::poll(watch, watching_exit ? 2 : 1, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (ready == 0) return 0;  // quiet since the adapter ended
    // Looked at before the exit watch, so waiting bytes are delivered first. A hang-up or error
    // also lands here, and ::read turns it into 0 or -1.
    if (watch[0].revents) {
      auto n = ::read(fd_.get(), into, size);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return n;
    }
    if (watching_exit && watch[1].revents) {
      adapter_ended_ = true;
      drain_until_ = std::chrono::steady_clock::now() + kDrainAfterEnd;
    }
  }
}

void AdapterOutput::close() {
  fd_.reset();
  adapter_.reset();
}

}  // namespace zarn::debugger
