// When a session's flusher may send its next message: at once when it has
// sent nothing for a whole window (a key's echo goes out with no wait), else
// one window after its last message, so continuous output still makes at
// most one message per window and the page gets few large ones.
#pragma once
#include <algorithm>
#include <chrono>

namespace zarn::pty {

class SendPacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SendPacer(Clock::duration window) : window_(window) {}

  // The earliest moment a message may go, for output pending at `now`.
  Clock::time_point send_at(Clock::time_point now) const {
    return std::max(now, last_sent_ + window_);
  }

  void sent(Clock::time_point now) { last_sent_ = now; }

 private:
  Clock::duration window_;
  Clock::time_point last_sent_ = Clock::time_point::min();  // nothing sent yet: any moment is quiet
};

}  // namespace zarn::pty
