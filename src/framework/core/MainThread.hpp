// The seam between code that runs anywhere and the window's event loop.
// Everything that must happen on the main thread (answering a call, talking to
// the web view) goes through `post`. Tests use ManualMainThread and drain it.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zarn {

class MainThread {
 public:
  virtual ~MainThread() = default;
  // Runs `task` on the main thread, later, in posting order. Callable from any thread.
  virtual void post(std::function<void()> task) = 0;
  virtual bool is_current() const = 0;
};

// A main thread for tests and headless tools: tasks queue up until the owning
// thread calls run_pending() or run_until().
class ManualMainThread final : public MainThread {
 public:
  ManualMainThread() : owner_(std::this_thread::get_id()) {}
  void post(std::function<void()> task) override;
  bool is_current() const override { return std::this_thread::get_id() == owner_; }
  // Runs every task queued so far (and those they queue); returns how many ran.
  int run_pending();
  // Runs tasks as they arrive until `done()` holds or `timeout_ms` passes.
  bool run_until(const std::function<bool()>& done, int timeout_ms = 5000);

 private:
  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace zarn
