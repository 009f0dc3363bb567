// The plain threads that carry each session's output to the page. They are
// detached (a session's threads end with its adapter's output); the count
// of those still running lets a test, or a shutdown that wants to, wait
// until every one has finished with the application handle.
#pragma once
#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace zarn::debugger {

class RelayThreads : public std::enable_shared_from_this<RelayThreads> {
 public:
  // Runs `routine` on a new thread; the system's text when none can be made.
  std::expected<void, std::string> start(std::function<void()> routine);
  // True when no relay thread runs any more within `limit`.
  bool wait_idle(std::chrono::milliseconds limit);

 private:
  void finished();

  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
};

}  // namespace zarn::debugger
