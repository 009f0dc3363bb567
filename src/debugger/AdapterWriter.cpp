/*
 * Puts each body behind its length header and pushes the frame into a non-blocking descriptor
 * until it is written whole, an error comes, or the deadline passes while the descriptor is full.
 * The constructor sets the non-blocking mode this loop relies on. write_frame takes no lock, so
 * callers must keep two frames from overlapping; DebugSessions::send does so with the session's
 * mutex.
 */
#include "debugger/AdapterWriter.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>

#include "base/process/SigpipeGuard.hpp"

namespace zarn::debugger {
namespace {

constexpr std::string_view kTimedOut = "write timed out";

}  // namespace

AdapterWriter::AdapterWriter(process::UniqueFd fd, Kind kind, std::chrono::milliseconds limit)
    : fd_(std::move(fd)), kind_(kind), limit_(limit) {
  int flags = ::fcntl(fd_.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd_.get(), F_SETFL, flags | O_NONBLOCK);
}

long AdapterWriter::write_some(std::string_view bytes) {
  if (kind_ == Kind::Socket) return ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
  long n;
  int error;
  {
    process::SigpipeGuard guard;  // a dead adapter gives EPIPE
    n = ::write(fd_.get(), bytes.data(), bytes.size());
    error = errno;
  }
  errno = error;  // the guard's own calls change errno
  return n;
}

std::expected<void, DebuggerError> AdapterWriter::write_frame(std::string_view body) {
  if (out_of_step_) return std::unexpected(DebuggerError::io(std::string(kTimedOut)));
  std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  frame.append(body);

  std::string_view left = frame;
  auto deadline = std::chrono::steady_clock::now() + limit_;
  while (!left.empty()) {
    auto n = write_some(left);
    if (n > 0) {
      left.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN means the descriptor is full, which leads to the wait below.
    if (n < 0 && errno != EAGAIN) return std::unexpected(io_errno_error(errno));
    // Rounded up, so 0.4 ms left still waits 1 ms instead of counting as expired.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd watch{fd_.get(), POLLOUT, 0};
    if (wait <= 0 || ::poll(&watch, 1, static_cast<int>(wait)) == 0) {
      // With nothing written yet the input still stands at a frame boundary, so later frames may
      // go ahead.
      if (left.size() < frame.size()) out_of_step_ = true;
      return std::unexpected(DebuggerError::io(std::string(kTimedOut)));
    }
  }
  return {};
}

}  // namespace zarn::debugger
