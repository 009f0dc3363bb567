// The async runtime: a fixed pool of worker threads for async commands and an
// elastic blocking pool for work that may wait without limit (child processes
// have no time-out, so a fixed blocking pool could starve).
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace zarn {

class ElasticPool {
 public:
  // Threads are added while no idle thread is free (up to `max_threads`);
  // a thread idle for `idle_ms` retires.
  explicit ElasticPool(std::size_t max_threads = 512, int idle_ms = 10000);
  ~ElasticPool();
  ElasticPool(const ElasticPool&) = delete;
  ElasticPool& operator=(const ElasticPool&) = delete;

  void post(std::function<void()> task);
  std::size_t thread_count() const;

 private:
  void worker_loop();

  std::size_t max_threads_;
  int idle_ms_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable all_gone_;
  std::deque<std::function<void()>> tasks_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

class FixedPool {
 public:
  explicit FixedPool(std::size_t threads);
  ~FixedPool();
  FixedPool(const FixedPool&) = delete;
  FixedPool& operator=(const FixedPool&) = delete;

  void post(std::function<void()> task);

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

class Runtime {
 public:
  explicit Runtime(std::size_t workers = 0);  // 0: one per core, at least 2

  // Runs `task` on a worker thread. Exceptions escaping `task` are swallowed
  // (commands catch their own; this only keeps the process alive).
  void spawn(std::function<void()> task);
  // Runs `task` on the blocking pool.
  void spawn_blocking(std::function<void()> task);

  // Runs `work` on the blocking pool; the future carries its result or its
  // exception.
  template <class F>
  auto run_blocking(F work) -> std::future<decltype(work())> {
    using R = decltype(work());
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
    auto result = task->get_future();
    spawn_blocking([task] { (*task)(); });
    return result;
  }

 private:
  FixedPool workers_;
  ElasticPool blocking_;
};

}  // namespace zarn
