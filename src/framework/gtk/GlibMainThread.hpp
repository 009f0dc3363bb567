// The main thread of the running app: tasks posted from any thread run on
// the GLib main loop of the thread that made this object, in posting order
// (one queue and one wake-up source, so order never depends on how the loop
// orders separate sources).
#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "framework/core/MainThread.hpp"

namespace zarn::framework {

class GlibMainThread final : public MainThread, public std::enable_shared_from_this<GlibMainThread> {
 public:
  GlibMainThread() : owner_(std::this_thread::get_id()) {}
  void post(std::function<void()> task) override;
  bool is_current() const override { return std::this_thread::get_id() == owner_; }
  // Runs `task` on the main loop once `delay` has passed (whole milliseconds,
  // rounded up). Callable from any thread.
  void post_after(std::chrono::steady_clock::duration delay, std::function<void()> task);

 private:
  static int run_queued(void* self);
  void drain();

  std::thread::id owner_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool wake_pending_ = false;
};

}  // namespace zarn::framework
