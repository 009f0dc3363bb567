/*
 * Polls, records and signals one child, with mutex_ held across each whole call so that no signal
 * can fall between the reap and the record of it. The first result of waitid, an error included,
 * is kept in status_. Later polls return it, and send_signal refuses.
 */
#include "base/process/ChildState.hpp"

#include "base/process/Pidfd.hpp"
#include <sys/wait.h>

#include <cerrno>

namespace zarn::process::detail {

std::optional<ExitStatus> ChildState::reap_if_ended() {
  std::lock_guard lock(mutex_);
  if (status_) return status_;
  while (true) {
    // Zeroed so that si_pid reads 0 when WNOHANG finds nothing.
    siginfo_t info{};
    int rc = ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd.get()), &info, WEXITED | WNOHANG);
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) {
      // ECHILD: something else in the process reaped it; the status is lost.
      ExitStatus lost;
      lost.wait_error = errno;
      status_ = lost;
      return status_;
    }
    if (info.si_pid == 0) return std::nullopt;  // still running
    ExitStatus status;
    if (info.si_code == CLD_EXITED) {
      status.code = info.si_status;
    } else {
      status.signal = info.si_status;
    }
    status_ = status;
    return status_;
  }
}

bool ChildState::reaped() {
  std::lock_guard lock(mutex_);
  return status_.has_value();
}

bool ChildState::send_signal(int sig) {
  std::lock_guard lock(mutex_);
  if (status_) return false;
  return ::pidfd_send_signal(pidfd.get(), sig, nullptr, 0) == 0;
}

}  // namespace zarn::process::detail
