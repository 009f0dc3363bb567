/*
 * One detached thread collects the children whose owners let go. watch_child() queues a child; the
 * thread hangs up queued sessions, kills entries past their time and reaps those that ended, then
 * sleeps until a pidfd, the next kill time or the eventfd wakes it. The mutex guards both lists
 * and running_. The thread ends once nothing is left to watch.
 */
#include "base/process/ChildReaper.hpp"

#include "base/process/SessionSignal.hpp"

#include <poll.h>
#include <sys/eventfd.h>

#include <csignal>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zarn::process::detail {
namespace {

struct Watched {
  std::shared_ptr<ChildState> child;
  std::optional<Clock::time_point> kill_at;
  bool hang_up_session = false;
};

class Reaper {
 public:
  void add(Watched entry) {
    std::lock_guard lock(mutex_);
    if (entry.hang_up_session) sessions_to_hang_up_.push_back(entry.child->pid);
    watched_.push_back(std::move(entry));
    if (!running_) {
      // The wake-up descriptor lives as long as the thread, so an idle
      // program holds neither.
      wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
      running_ = true;
      std::thread([this] { loop(); }).detach();
    } else {
      std::uint64_t one = 1;
      [[maybe_unused]] auto n = ::write(wake_.get(), &one, sizeof one);
    }
  }

 private:
  void loop() {
    std::vector<pollfd> fds;
    std::vector<pid_t> sessions;
    while (true) {
      {
        std::lock_guard lock(mutex_);
        sessions.swap(sessions_to_hang_up_);
      }
      signal_session_members(sessions, SIGHUP);
      sessions.clear();
      int timeout_ms = -1;
      {
        std::lock_guard lock(mutex_);
        // A session queued since the swap gets its hang-up before any child is reaped, because
        // reaping frees the pid that names the session for reuse.
        if (!sessions_to_hang_up_.empty()) continue;
        auto now = Clock::now();
        for (auto it = watched_.begin(); it != watched_.end();) {
          if (it->kill_at && *it->kill_at <= now) {
            it->child->send_signal(SIGKILL);
            // Cleared so that SIGKILL goes out once and the past time no longer shortens the poll.
            it->kill_at.reset();
          }
          if (it->child->reap_if_ended()) {
            it = watched_.erase(it);
            continue;
          }
          if (it->kill_at) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*it->kill_at - now).count();
            // The nearest kill time wins: 250 and 40 ms left give 40. With none pending, -1 sleeps
            // without limit.
            if (timeout_ms < 0 || left < timeout_ms) timeout_ms = static_cast<int>(left);
          }
          ++it;
        }
        if (watched_.empty() && sessions_to_hang_up_.empty()) {
          running_ = false;  // add() starts a new thread for the next child
          wake_.reset();
          return;
        }
        fds.clear();
        fds.push_back({wake_.get(), POLLIN, 0});
        // These descriptors stay open during the unlocked poll, since only this thread erases
        // entries.
        for (auto& entry : watched_) fds.push_back({entry.child->pidfd.get(), POLLIN, 0});
      }
      ::poll(fds.data(), fds.size(), timeout_ms);
      std::uint64_t drained = 0;
      [[maybe_unused]] auto n = ::read(wake_.get(), &drained, sizeof drained);
    }
  }

  UniqueFd wake_;
  std::mutex mutex_;
  std::vector<Watched> watched_;
  std::vector<pid_t> sessions_to_hang_up_;
  bool running_ = false;
};

// Never destroyed: a detached reaper thread may still use it while the
// process ends.
Reaper& reaper() {
  static Reaper* instance = new Reaper();
  return *instance;
}

}  // namespace

void watch_child(std::shared_ptr<ChildState> child, std::optional<Clock::time_point> kill_at, bool hang_up_session) {
  // With a session to hang up the child is not reaped here, even if it has ended: its pid must
  // stay taken until the loop has signalled the session.
  if (!hang_up_session && child->reap_if_ended()) return;
  reaper().add({std::move(child), kill_at, hang_up_session});
}

}  // namespace zarn::process::detail
