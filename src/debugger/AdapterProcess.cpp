#include "debugger/AdapterProcess.hpp"

#include <cerrno>
#include <csignal>

#include "base/process/Pidfd.hpp"

namespace zarn::debugger {

std::expected<std::shared_ptr<AdapterProcess>, DebuggerError> AdapterProcess::adopt(process::Child child) {
  // The child is unreaped, so its pid still names it.
  process::UniqueFd watch(::pidfd_open(child.pid(), 0));
  if (!watch) {
    int error = errno;
    child.kill_and_forget();
    return std::unexpected(io_errno_error(error));
  }
  return std::make_shared<AdapterProcess>(std::move(child), std::move(watch));
}

AdapterProcess::AdapterProcess(process::Child child, process::UniqueFd exit_watch)
    : child_(std::move(child)), exit_watch_(std::move(exit_watch)), pid_(child_.pid()) {}

process::UniqueFd AdapterProcess::take_stdin() {
  std::lock_guard lock(mutex_);
  return child_.take_stdin();
}

process::UniqueFd AdapterProcess::take_stdout() {
  std::lock_guard lock(mutex_);
  return child_.take_stdout();
}

process::UniqueFd AdapterProcess::take_stderr() {
  std::lock_guard lock(mutex_);
  return child_.take_stderr();
}

void AdapterProcess::kill_group() {
  std::lock_guard lock(mutex_);
  // The leader is not reaped before this object goes, so the group id is
  // still ours even when the leader has ended and only others remain.
  ::kill(-pid_, SIGKILL);
  child_.kill();
}

}  // namespace zarn::debugger
