/*
 * Queues closures under one mutex and runs them in batches from a GLib idle source. The first post
 * into a queue with no wake-up pending adds the source; drain empties the queue and clears the
 * flag in one locked step, so no task is left without a wake-up. Delayed tasks wait in a GLib
 * timer, then go through the same post and join the back of the queue.
 */
#include "framework/gtk/GlibMainThread.hpp"

#include <glib.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "framework/core/Log.hpp"

namespace zarn::framework {

void GlibMainThread::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  if (wake_pending_) return;
  wake_pending_ = true;
  // The source keeps this object alive until it has run.
  auto* keep = new std::shared_ptr<GlibMainThread>(shared_from_this());
  g_idle_add_full(G_PRIORITY_DEFAULT, &GlibMainThread::run_queued, keep,
                  [](gpointer p) { delete static_cast<std::shared_ptr<GlibMainThread>*>(p); });
}

void GlibMainThread::post_after(std::chrono::steady_clock::duration delay, std::function<void()> task) {
  // Rounding up keeps a task from running early: 1500 microseconds become 2 ms. A negative delay
  // is raised to 0 below.
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(delay).count();
  // The source keeps this object alive until it has run.
  auto* held = new std::pair<std::shared_ptr<GlibMainThread>, std::function<void()>>(shared_from_this(), std::move(task));
  using Held = decltype(held);
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::max<long long>(ms, 0)),
      [](gpointer p) {
        static_cast<Held>(p)->first->post(std::move(static_cast<Held>(p)->second));
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer p) { delete static_cast<Held>(p); });
}

int GlibMainThread::run_queued(void* data) {
  (*static_cast<std::shared_ptr<GlibMainThread>*>(data))->drain();
  return G_SOURCE_REMOVE;
}

void GlibMainThread::drain() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Swapped out under the lock but run outside it, so a task may itself call post without
    // deadlocking; what it posts waits for the next wake-up.
    batch.swap(tasks_);
    wake_pending_ = false;
  }
  for (auto& task : batch) {
    try {
      task();
    } catch (const std::exception& e) {
      // A task must not take the main loop down with it.
      log::error("zarn_framework", "main-thread task failed: {}", e.what());
    } catch (...) {
      log::error("zarn_framework", "main-thread task failed");
    }
  }
}

}  // namespace zarn::framework
