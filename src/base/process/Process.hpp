// The one way this program starts a child process: shells on a terminal, git,
// the agent CLIs, npm and debug adapters all come through here.
//
// - The program and its arguments are an argument vector, never a shell text,
//   so no outside text can change what runs.
// - The child gets only its three standard descriptors: every other one is
//   closed before exec, whatever its close-on-exec flag.
// - Signal dispositions and the signal mask are reset in the child (an ignored
//   SIGPIPE would otherwise survive exec).
// - A failure between fork and exec comes back as the step and its errno over
//   a close-on-exec pipe, so spawn() returns only once exec has happened.
// - Every child is signalled through its pidfd (never a bare pid that may have
//   been reused) and reaped exactly once: by the owner, or in the background
//   when the owner drops it.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/process/Environment.hpp"
#include "base/process/UniqueFd.hpp"

namespace zarn::process {

// Where a standard descriptor of the child comes from.
struct Stdio {
  enum class Kind { Inherit, Null, Pipe, Fd };
  Kind kind = Kind::Inherit;
  int fd = -1;  // for Kind::Fd: the caller's descriptor, duplicated (the caller keeps it)

  static Stdio inherit() { return {}; }
  static Stdio null() { return {Kind::Null, -1}; }
  static Stdio pipe() { return {Kind::Pipe, -1}; }
  static Stdio from_fd(int fd) { return {Kind::Fd, fd}; }
};

enum class Grouping {
  Inherit,          // stays in our process group
  NewProcessGroup,  // its own group, so a signal to the group reaches its children
  NewSession,       // its own session (needed for a controlling terminal)
};

struct SpawnOptions {
  // argv[0] is a path (holding '/') or a name looked up on the PATH of the
  // environment built below.
  std::vector<std::string> argv;
  std::optional<std::filesystem::path> cwd;  // none: our current folder
  bool inherit_env = true;                   // start from our environment (or an empty one)
  std::vector<EnvChange> env;                // applied in order
  Grouping grouping = Grouping::Inherit;
  Stdio in, out, err;
  // With NewSession: this descriptor (a terminal's slave side) becomes the
  // child's controlling terminal.
  int controlling_terminal = -1;
};

// The step that failed and its errno.
enum class SpawnStep { Arguments, Environment, Lookup, Setup, Fork, Session, Terminal, Stdio, Folder, Exec };

struct SpawnError {
  SpawnStep step;
  int error = 0;
  // "<what failed>: <os error text>", for logs and for callers without a fixed text.
  std::string message() const;
};

// How a child ended: an exit code, or the signal that ended it. Both are
// none when the status was lost (another part of the process reaped it).
struct ExitStatus {
  std::optional<int> code;
  std::optional<int> signal;
  // Waiting failed with this errno (ECHILD: something else reaped the
  // child); neither code nor signal is known then.
  std::optional<int> wait_error;
  bool success() const { return code == 0; }
};

namespace detail {
struct ChildState;
}

class Child {
 public:
  Child() = default;
  Child(Child&&) noexcept = default;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // A child that was not reaped is handed to the background reaper (it keeps
  // running; it is reaped when it ends), so it never stays a zombie.
  ~Child();

  explicit operator bool() const { return state_ != nullptr; }
  pid_t pid() const;

  // The parent's ends of Stdio::pipe() descriptors, close-on-exec and
  // blocking; each can be taken once.
  UniqueFd take_stdin() { return std::move(stdin_); }
  UniqueFd take_stdout() { return std::move(stdout_); }
  UniqueFd take_stderr() { return std::move(stderr_); }

  // Sends `sig` through the pidfd. False when the child is already reaped
  // or gone; never reaches another process.
  bool signal(int sig) const;
  bool kill() const { return signal(SIGKILL); }

  // The exit status when the child has ended (it is reaped then), without
  // blocking; none while it runs.
  std::optional<ExitStatus> try_wait();
  // Blocks up to `limit`; none when it still runs.
  std::optional<ExitStatus> wait_for(std::chrono::milliseconds limit);
  // Blocks until the child ends.
  ExitStatus wait();

  // The terminal kill, without blocking the caller: SIGHUP now; when the child
  // is still running after five checks 50 ms apart, SIGKILL. The child is
  // reaped in the background; this Child no longer owns it afterwards.
  // With `whole_session` (a session leader, such as a terminal's shell), every
  // other process of its session gets the SIGHUP first, as on a hang-up of
  // the terminal, disowned jobs included.
  void hang_up_then_kill(bool whole_session = false);
  // SIGKILL now and reap in the background; this Child no longer owns it.
  void kill_and_forget();

 private:
  friend std::expected<Child, SpawnError> spawn(const SpawnOptions& options);
  std::shared_ptr<detail::ChildState> state_;
  UniqueFd stdin_, stdout_, stderr_;
};

std::expected<Child, SpawnError> spawn(const SpawnOptions& options);

struct CaptureOptions {
  std::optional<std::string> input;                 // written to stdin, then stdin is closed; none: /dev/null
  std::optional<std::chrono::milliseconds> timeout;  // none: wait as long as it takes
};

struct Captured {
  ExitStatus status;
  std::string out;
  std::string err;
  bool timed_out = false;  // the child was killed at the time-out
  // A read of its output (or the poll over the pipes) failed with this
  // errno: the output is cut there, not ended.
  int read_error = 0;
};

// Runs a child to its end, writing the input and reading stdout and stderr
// at the same time (poll), so no amount of output or input can deadlock.
// An input the child does not read is dropped (EPIPE, no SIGPIPE). The
// options' stdio are replaced by pipes. On time-out the child (and its
// process group, when it has its own) is killed and reaped.
std::expected<Captured, SpawnError> run_capture(SpawnOptions options, const CaptureOptions& capture = {});

}  // namespace zarn::process
