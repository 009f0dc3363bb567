// The shared record of one started child: its pid, its pidfd and, once it is
// reaped, its status. The Child handle and the background reaper share it, and
// its mutex makes the reap happen exactly once whoever gets there first.
#pragma once
#include <sys/types.h>

#include <mutex>
#include <optional>

#include "base/process/Process.hpp"
#include "base/process/UniqueFd.hpp"

namespace zarn::process::detail {

struct ChildState {
  ChildState(pid_t child_pid, UniqueFd child_pidfd) : pid(child_pid), pidfd(std::move(child_pidfd)) {}

  // Reaps the child when it has ended (never blocks); none while it runs.
  std::optional<ExitStatus> reap_if_ended();
  bool reaped();
  bool send_signal(int sig);

  const pid_t pid;
  const UniqueFd pidfd;

 private:
  std::mutex mutex_;
  std::optional<ExitStatus> status_;
};

}  // namespace zarn::process::detail
