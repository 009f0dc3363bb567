// A child started as vfork does (sharing this process's memory, this thread
// waiting until it has exec'd) + exec, with everything the child needs
// prepared beforehand. A fork would copy the page tables of this whole
// process (the web engine's heaps, hundreds of MiB) and stall its other
// threads, the window's among them, for tens of ms on every git call.
// Between the start and exec only async-signal-safe calls run (no
// allocation, no locks), because other threads may hold the allocator's
// locks, and the child writes only its own stack (and errno, which the
// waiting thread does not read after a successful start).
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include "base/process/Pidfd.hpp"
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include "base/process/ChildState.hpp"
#include "base/process/OsError.hpp"
#include "base/process/Process.hpp"

namespace zarn::process {
namespace {

// What a failed child writes to the status pipe before it exits.
struct ChildFailure {
  int step;
  int error;
};

std::unexpected<SpawnError> fail(SpawnStep step, int error) { return std::unexpected(SpawnError{step, error}); }

[[noreturn]] void child_fail(int status_fd, SpawnStep step) {
  ChildFailure failure{static_cast<int>(step), errno};
  [[maybe_unused]] auto n = ::write(status_fd, &failure, sizeof failure);
  ::_exit(127);
}

// Everything the child needs, allocated in the parent.
struct Prepared {
  std::string program;
  std::vector<std::string> env;
  std::vector<char*> argv_ptrs;
  std::vector<char*> env_ptrs;
  int sources[3] = {-1, -1, -1};  // descriptors to become 0, 1 and 2 (-1: keep ours)
};

// Runs in the child after fork. Never returns.
[[noreturn]] void run_child(const SpawnOptions& options, const Prepared& prepared, int status_fd) {
  // Back to default dispositions: ignored signals (SIGPIPE) survive exec.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  ::sigemptyset(&standard.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &standard, nullptr);

  if (options.grouping == Grouping::NewSession && ::setsid() < 0) child_fail(status_fd, SpawnStep::Session);
  if (options.grouping == Grouping::NewProcessGroup && ::setpgid(0, 0) < 0) child_fail(status_fd, SpawnStep::Session);
  if (options.controlling_terminal >= 0 && ::ioctl(options.controlling_terminal, TIOCSCTTY, 0) < 0) {
    child_fail(status_fd, SpawnStep::Terminal);
  }

  // Move the sources above 2 first, so that a source that is itself 0, 1 or
  // 2 is not overwritten before it is used.
  int moved[3] = {-1, -1, -1};
  for (int i = 0; i < 3; ++i) {
    if (prepared.sources[i] < 0) continue;
    moved[i] = ::fcntl(prepared.sources[i], F_DUPFD_CLOEXEC, 3);
    if (moved[i] < 0) child_fail(status_fd, SpawnStep::Stdio);
  }
  for (int i = 0; i < 3; ++i) {
    if (moved[i] >= 0 && ::dup2(moved[i], i) < 0) child_fail(status_fd, SpawnStep::Stdio);
    if (moved[i] < 0 && ::fcntl(i, F_SETFD, 0) < 0 && errno != EBADF) child_fail(status_fd, SpawnStep::Stdio);
  }
  // Only 0, 1, 2 and the status pipe (close-on-exec) survive.
  if (status_fd > 3) ::close_range(3, static_cast<unsigned>(status_fd - 1), 0);
  ::close_range(static_cast<unsigned>(status_fd + 1), ~0U, 0);

  if (options.cwd && ::chdir(options.cwd->c_str()) < 0) child_fail(status_fd, SpawnStep::Folder);

  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(prepared.program.c_str(), prepared.argv_ptrs.data(), prepared.env_ptrs.data());
  child_fail(status_fd, SpawnStep::Exec);
}

// The child's own stack: with shared memory it must not run on ours.
constexpr std::size_t kChildStackBytes = 256 * 1024;

struct ChildStart {
  const SpawnOptions* options;
  const Prepared* prepared;
  int status_fd;
};

int child_entry(void* start) {
  const auto* s = static_cast<const ChildStart*>(start);
  run_child(*s->options, *s->prepared, s->status_fd);
}

bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

}  // namespace

std::string SpawnError::message() const {
  const char* what = "spawning";
  switch (step) {
    case SpawnStep::Arguments: what = "invalid arguments"; break;
    case SpawnStep::Environment: what = "invalid environment"; break;
    case SpawnStep::Lookup: what = "program not found"; break;
    case SpawnStep::Setup: what = "preparing descriptors"; break;
    case SpawnStep::Fork: what = "fork"; break;
    case SpawnStep::Session: what = "new session"; break;
    case SpawnStep::Terminal: what = "controlling terminal"; break;
    case SpawnStep::Stdio: what = "standard descriptors"; break;
    case SpawnStep::Folder: what = "working folder"; break;
    case SpawnStep::Exec: what = "exec"; break;
  }
  return std::string(what) + ": " + os_error_text(error);
}

std::expected<Child, SpawnError> spawn(const SpawnOptions& options) {
  if (options.argv.empty() || options.argv[0].empty()) return fail(SpawnStep::Arguments, EINVAL);
  for (const auto& arg : options.argv) {
    if (holds_nul(arg)) return fail(SpawnStep::Arguments, EINVAL);
  }
  if (options.cwd && holds_nul(options.cwd->native())) return fail(SpawnStep::Arguments, EINVAL);

  Prepared prepared;
  auto env = build_environment(options.inherit_env, options.env);
  if (!env) return fail(SpawnStep::Environment, env.error());
  prepared.env = std::move(*env);

  const std::string& name = options.argv[0];
  if (name.find('/') != std::string::npos) {
    prepared.program = name;
  } else {
    auto search = environment_value(prepared.env, "PATH").value_or(std::string(kDefaultSearchPath));
    auto found = find_program(name, search);
    if (!found) return fail(SpawnStep::Lookup, ENOENT);
    prepared.program = found->native();
  }
  for (const auto& arg : options.argv) prepared.argv_ptrs.push_back(const_cast<char*>(arg.c_str()));
  prepared.argv_ptrs.push_back(nullptr);
  for (const auto& entry : prepared.env) prepared.env_ptrs.push_back(const_cast<char*>(entry.c_str()));
  prepared.env_ptrs.push_back(nullptr);

  // Descriptors: ours stay close-on-exec; the child's ends are closed here
  // once it runs.
  UniqueFd null_fd;
  UniqueFd child_ends[3];
  UniqueFd parent_ends[3];
  const Stdio* stdio[3] = {&options.in, &options.out, &options.err};
  for (int i = 0; i < 3; ++i) {
    switch (stdio[i]->kind) {
      case Stdio::Kind::Inherit: break;
      case Stdio::Kind::Null:
        if (!null_fd) {
          null_fd.reset(::open("/dev/null", O_RDWR | O_CLOEXEC));
          if (!null_fd) return fail(SpawnStep::Setup, errno);
        }
        prepared.sources[i] = null_fd.get();
        break;
      case Stdio::Kind::Pipe: {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) < 0) return fail(SpawnStep::Setup, errno);
        // stdin: the child reads ends[0]; stdout/stderr: the child writes ends[1].
        child_ends[i].reset(i == 0 ? ends[0] : ends[1]);
        parent_ends[i].reset(i == 0 ? ends[1] : ends[0]);
        prepared.sources[i] = child_ends[i].get();
        break;
      }
      case Stdio::Kind::Fd:
        if (stdio[i]->fd < 0) return fail(SpawnStep::Setup, EBADF);
        prepared.sources[i] = stdio[i]->fd;
        break;
    }
  }

  int status_pipe[2];
  if (::pipe2(status_pipe, O_CLOEXEC) < 0) return fail(SpawnStep::Setup, errno);
  UniqueFd status_read(status_pipe[0]);
  UniqueFd status_write(status_pipe[1]);

  auto stack = std::make_unique_for_overwrite<char[]>(kChildStackBytes);
  ChildStart start{&options, &prepared, status_write.get()};
  // No handler of ours may run in the child before its dispositions are reset.
  sigset_t all, previous;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  // Returns once the child has exec'd or exited; the stack grows down.
  pid_t pid = ::clone(child_entry, stack.get() + kChildStackBytes, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  int fork_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (pid < 0) return fail(SpawnStep::Fork, fork_error);

  status_write.reset();
  for (auto& end : child_ends) end.reset();
  null_fd.reset();

  // The child is ours and not reaped, so its pid cannot have been reused yet.
  UniqueFd pidfd(::pidfd_open(pid, 0));
  if (!pidfd) {
    int error = errno;
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return fail(SpawnStep::Fork, error);
  }

  ChildFailure failure{};
  ssize_t got;
  do {
    got = ::read(status_read.get(), &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    // The child exits right after writing; reap it now.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return fail(static_cast<SpawnStep>(failure.step), failure.error);
  }

  Child child;
  child.state_ = std::make_shared<detail::ChildState>(pid, std::move(pidfd));
  child.stdin_ = std::move(parent_ends[0]);
  child.stdout_ = std::move(parent_ends[1]);
  child.stderr_ = std::move(parent_ends[2]);
  return child;
}

}  // namespace zarn::process
