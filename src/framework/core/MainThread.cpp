/*
 * Queues tasks under a mutex and runs them, oldest first, on the thread that drains the queue.
 */
#include "framework/core/MainThread.hpp"

#include <chrono>

namespace zarn {

void ManualMainThread::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

int ManualMainThread::run_pending() {
  int ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      // The lock covers only the removal, so a running task can post more work without
      // deadlocking.
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return ran;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
    ++ran;
  }
}

bool ManualMainThread::run_until(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    run_pending();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    if (!wake_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) {
      // Time is up and the queue was empty; run_pending takes this same mutex, so it must be
      // released first.
      lock.unlock();
      run_pending();
      return done();
    }
  }
}

}  // namespace zarn
