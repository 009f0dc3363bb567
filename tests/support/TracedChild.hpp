// A child process stopped at the entry of each of its system calls, so a
// test can act at an exact point of it (kill it there, or change a file
// under it) instead of at a random time.
#pragma once
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace zarn::testing {

enum class AtCall { Go, Kill };

// Runs `body` in a child; before each system call the child makes,
// `at_call` gets its number and says whether the call goes ahead or the
// child is killed there (the call then does nothing). Answers the child's
// wait status, or none when a child cannot be traced here.
inline std::optional<int> run_traced(const std::function<int()>& body,
                                     const std::function<AtCall(unsigned long nr)>& at_call) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFSTOPPED(status) || ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  int signal = 0;
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, signal);
    signal = 0;
    if (::waitpid(pid, &status, 0) != pid) return std::nullopt;
    if (WIFEXITED(status) || WIFSIGNALED(status)) return status;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(status);  // the child's own signal goes on to it
      continue;
    }
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) continue;
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY || at_call(info.entry.nr) == AtCall::Go) continue;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return status;
  }
}

}  // namespace zarn::testing
