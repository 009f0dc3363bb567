// run_capture: one thread pumps the child's stdin, stdout and stderr with
// poll, so a child that prints before it reads can never deadlock with us.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "base/process/Process.hpp"
#include "base/process/SigpipeGuard.hpp"

namespace zarn::process {
namespace {

using Clock = std::chrono::steady_clock;

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Reads what is there; false at end of file or on an error, whose errno
// goes to `error` (the first one is kept).
bool drain(UniqueFd& fd, std::string& into, int& error) {
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    if (n < 0 && error == 0) error = errno;
    fd.reset();
    return false;
  }
}

}  // namespace

std::expected<Captured, SpawnError> run_capture(SpawnOptions options, const CaptureOptions& capture) {
  SigpipeGuard no_sigpipe;  // a child that closes its stdin early gives EPIPE
  options.in = capture.input ? Stdio::pipe() : Stdio::null();
  options.out = Stdio::pipe();
  options.err = Stdio::pipe();
  auto started = spawn(options);
  if (!started) return std::unexpected(started.error());
  Child child = std::move(*started);

  std::optional<Clock::time_point> deadline;
  if (capture.timeout) deadline = Clock::now() + *capture.timeout;

  UniqueFd in = child.take_stdin();
  UniqueFd out = child.take_stdout();
  UniqueFd err = child.take_stderr();
  std::string_view input = capture.input ? std::string_view(*capture.input) : std::string_view();
  if (in && input.empty()) in.reset();
  for (auto* fd : {&in, &out, &err}) {
    if (*fd) set_nonblocking(fd->get());
  }

  Captured result;
  auto time_left_ms = [&]() -> int {
    if (!deadline) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  };

  while (in || out || err) {
    pollfd fds[3];
    nfds_t count = 0;
    int in_index = -1, out_index = -1, err_index = -1;
    if (in) in_index = static_cast<int>(count), fds[count++] = {in.get(), POLLOUT, 0};
    if (out) out_index = static_cast<int>(count), fds[count++] = {out.get(), POLLIN, 0};
    if (err) err_index = static_cast<int>(count), fds[count++] = {err.get(), POLLIN, 0};
    int timeout = time_left_ms();
    if (deadline && timeout == 0) {
      result.timed_out = true;
      break;
    }
    int ready = ::poll(fds, count, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      result.read_error = errno;
      break;
    }
    if (in_index >= 0 && fds[in_index].revents) {
      ssize_t n = ::write(in.get(), input.data(), input.size());
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      // EPIPE (the child stopped reading) or done: close our end.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || input.empty()) in.reset();
    }
    if (out_index >= 0 && fds[out_index].revents) drain(out, result.out, result.read_error);
    if (err_index >= 0 && fds[err_index].revents) drain(err, result.err, result.read_error);
  }

  if (!result.timed_out) {
    if (!deadline) {
      result.status = child.wait();
      return result;
    }
    auto left = time_left_ms();
    if (auto status = child.wait_for(std::chrono::milliseconds(left))) {
      result.status = *status;
      return result;
    }
    result.timed_out = true;
  }
  if (options.grouping != Grouping::Inherit) {
    // The group is still ours while the leader is unreaped.
    ::kill(-child.pid(), SIGKILL);
  }
  child.kill();
  result.status = child.wait();
  return result;
}

}  // namespace zarn::process
