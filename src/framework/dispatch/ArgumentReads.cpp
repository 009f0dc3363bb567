/*
 * Holds one optional watcher behind a mutex. It is called with that mutex held, so it must not
 * read arguments through the readers or replace itself.
 */
#include "framework/dispatch/ArgumentReads.hpp"

#include <atomic>
#include <mutex>

namespace zarn {

namespace {

std::atomic<bool> watching{false};
std::mutex watcher_mutex;
ArgumentReadWatcher current_watcher;

}  // namespace

void watch_argument_reads(ArgumentReadWatcher watcher) {
  std::lock_guard lock(watcher_mutex);
  watching = static_cast<bool>(watcher);
  current_watcher = std::move(watcher);
}

void note_argument_read(ReadPlace place, std::string_view name) {
  if (!watching.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(watcher_mutex);
  // The watcher may have been cleared between the flag test and the lock.
  if (current_watcher) current_watcher(place, name);
}

}  // namespace zarn
