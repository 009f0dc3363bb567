// The background watch for children nobody waits for any more: dropped
// handles, killed terminals. One thread polls their pidfds, escalates a
// hang-up to SIGKILL at its deadline and reaps each child when it ends. The
// thread runs only while there is something to watch, so an idle program has
// no extra thread.
#pragma once
#include <chrono>
#include <memory>
#include <optional>

#include "base/process/ChildState.hpp"

namespace zarn::process::detail {

using Clock = std::chrono::steady_clock;

// Reaps `child` when it ends; when `kill_at` is given and it still runs at
// that time, sends SIGKILL first. With `hang_up_session`, the other members of
// the child's session get SIGHUP from the reaper's thread (the scan of the
// process table takes milliseconds, too long for the caller's thread).
void watch_child(std::shared_ptr<ChildState> child, std::optional<Clock::time_point> kill_at,
                 bool hang_up_session = false);

}  // namespace zarn::process::detail
