/*
 * Lets an owner poll, wait for, signal or give up a child process. Waiting sleeps on the child's
 * pidfd and collects the exit status through reap_if_ended(). A Child that lets go of its process
 * moves the state to watch_child(), so the ending is still collected, and is itself empty from
 * then on.
 */
#include <poll.h>

#include <cerrno>

#include "base/process/ChildReaper.hpp"
#include "base/process/ChildState.hpp"
#include "base/process/Process.hpp"

namespace zarn::process {
namespace {

// How long the terminal kill waits after SIGHUP: five checks, 50 ms apart.
constexpr auto kHangUpGrace = std::chrono::milliseconds(5 * 50);

}  // namespace

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // The old child is handed over, not killed, and this must happen before state_ is overwritten.
    if (state_) detail::watch_child(std::move(state_), std::nullopt);
    state_ = std::move(other.state_);
    stdin_ = std::move(other.stdin_);
    stdout_ = std::move(other.stdout_);
    stderr_ = std::move(other.stderr_);
  }
  return *this;
}

Child::~Child() {
  if (state_) detail::watch_child(std::move(state_), std::nullopt);
}

pid_t Child::pid() const { return state_ ? state_->pid : -1; }

bool Child::signal(int sig) const { return state_ && state_->send_signal(sig); }

std::optional<ExitStatus> Child::try_wait() {
  if (!state_) return std::nullopt;
  return state_->reap_if_ended();
}

std::optional<ExitStatus> Child::wait_for(std::chrono::milliseconds limit) {
  if (!state_) return std::nullopt;
  auto deadline = detail::Clock::now() + limit;
  while (true) {
    if (auto status = state_->reap_if_ended()) return status;
    // Rounded up, so 0.4 ms left still polls for 1 ms instead of ending the wait early. The
    // deadline stays fixed across early wake-ups.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - detail::Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd fd{state_->pidfd.get(), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(left));  // readable once the child has ended
  }
}

ExitStatus Child::wait() {
  while (true) {
    // 24 hours are 86,400,000 ms, which fits the int that poll() takes.
    if (auto status = wait_for(std::chrono::hours(24))) return *status;
  }
}

void Child::hang_up_then_kill(bool whole_session) {
  if (!state_) return;
  state_->send_signal(SIGHUP);
  detail::watch_child(std::move(state_), detail::Clock::now() + kHangUpGrace, whole_session);
}

void Child::kill_and_forget() {
  if (!state_) return;
  state_->send_signal(SIGKILL);
  detail::watch_child(std::move(state_), std::nullopt);
}

}  // namespace zarn::process
