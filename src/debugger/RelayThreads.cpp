/*
 * Runs routines on detached threads and counts them, so a waiter can learn when the last has
 * ended. Each thread holds a shared pointer to the object, which keeps the count and its mutex
 * alive until finished returns.
 */
#include "debugger/RelayThreads.hpp"

#include <system_error>
#include <thread>

namespace zarn::debugger {

std::expected<void, std::string> RelayThreads::start(std::function<void()> routine) {
  {
    std::lock_guard lock(mutex_);
    // Counted before the thread exists, so wait_idle cannot miss one about to run.
    ++running_;
  }
  try {
    std::thread([self = shared_from_this(), routine = std::move(routine)] {
      routine();
      self->finished();
    }).detach();
  } catch (const std::system_error& error) {
    finished();
    return std::unexpected(std::string(error.what()));
  }
  return {};
}

void RelayThreads::finished() {
  std::lock_guard lock(mutex_);
  if (--running_ == 0) idle_.notify_all();
}

bool RelayThreads::wait_idle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [&] { return running_ == 0; });
}

}  // namespace zarn::debugger
