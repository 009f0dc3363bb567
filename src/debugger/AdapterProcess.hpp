// One started adapter: its child handle, the leader of its own process group,
// and a second pidfd that the relay threads poll to learn that the adapter
// has ended. The child is never reaped while this object lives, so its pid,
// and with it the process group's id, cannot be reused under a group kill;
// when the last holder lets go, the process helper reaps it in the
// background, exactly once.
#pragma once
#include <sys/types.h>

#include <expected>
#include <memory>
#include <mutex>

#include "debugger/DebuggerError.hpp"
#include "base/process/Process.hpp"

namespace zarn::debugger {

class AdapterProcess {
 public:
  // Takes `child` (started with its own process group); Io when its pidfd
  // cannot be opened (the child is killed then).
  static std::expected<std::shared_ptr<AdapterProcess>, DebuggerError> adopt(process::Child child);

  AdapterProcess(process::Child child, process::UniqueFd exit_watch);
  AdapterProcess(const AdapterProcess&) = delete;
  AdapterProcess& operator=(const AdapterProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Readable (POLLIN) once the adapter has ended.
  int exit_watch() const { return exit_watch_.get(); }

  process::UniqueFd take_stdin();
  process::UniqueFd take_stdout();
  process::UniqueFd take_stderr();

  // SIGKILL to the adapter and everything left in its process group (the
  // debuggee, helpers, a grandchild holding its output). Errors are ignored:
  // the adapter may have ended already.
  void kill_group();

 private:
  mutable std::mutex mutex_;
  process::Child child_;
  process::UniqueFd exit_watch_;
  pid_t pid_;
};

}  // namespace zarn::debugger
