/*
 * Runs posted tasks on two kinds of thread pool, each a mutex-guarded queue drained by its
 * workers. A worker takes a task under the lock, runs it unlocked and destroys it before locking
 * again. Both destructors let queued tasks finish first, so a task that does not return holds up
 * shutdown.
 */
#include "framework/core/Runtime.hpp"

#include <chrono>

namespace zarn {

namespace {
void run_contained(std::function<void()>& task) {
  try {
    task();
  } catch (...) {
    // A task that throws must not end the process; its resolver (if any)
    // answers from its destructor.
  }
}
}  // namespace

ElasticPool::ElasticPool(std::size_t max_threads, int idle_ms) : max_threads_(max_threads), idle_ms_(idle_ms) {}

ElasticPool::~ElasticPool() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  // Workers are detached and cannot be joined, so the destructor waits for their count to reach
  // zero.
  all_gone_.wait(lock, [&] { return threads_ == 0; });
}

void ElasticPool::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  // The new task is already in the queue: with one idle thread, one queued task starts no thread,
  // but two do. A notified thread still counts as idle until it gets the mutex back, so testing
  // for idle_ > 0 alone would undercount the threads needed.
  if (idle_ >= tasks_.size() || threads_ >= max_threads_) {
    wake_.notify_one();
    return;
  }
  ++threads_;
  std::thread([this] { worker_loop(); }).detach();
}

std::size_t ElasticPool::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_;
}

void ElasticPool::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (tasks_.empty()) {
      if (stopping_) break;
      ++idle_;
      // On time-out this returns the predicate's value, so a task posted at the last moment is
      // still picked up.
      bool woke = wake_.wait_for(lock, std::chrono::milliseconds(idle_ms_),
                                 [&] { return !tasks_.empty() || stopping_; });
      --idle_;
      if (!woke) break;  // idle too long: retire
      continue;
    }
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    run_contained(task);
    task = nullptr;  // release captures (and resolvers) outside the lock
    lock.lock();
  }
  --threads_;
  if (threads_ == 0) all_gone_.notify_all();
}

FixedPool::FixedPool(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    threads_.emplace_back([this] {
      std::unique_lock lock(mutex_);
      for (;;) {
        wake_.wait(lock, [&] { return !tasks_.empty() || stopping_; });
        // An empty queue here means stopping; remaining tasks are run before the thread leaves.
        if (tasks_.empty()) return;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        run_contained(task);
        task = nullptr;
        lock.lock();
      }
    });
  }
}

FixedPool::~FixedPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void FixedPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

static std::size_t default_workers(std::size_t asked) {
  if (asked) return asked;
  auto n = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown, which also gives 2.
  return n < 2 ? 2 : n;
}

Runtime::Runtime(std::size_t workers) : workers_(default_workers(workers)) {}

void Runtime::spawn(std::function<void()> task) { workers_.post(std::move(task)); }

void Runtime::spawn_blocking(std::function<void()> task) { blocking_.post(std::move(task)); }

}  // namespace zarn
