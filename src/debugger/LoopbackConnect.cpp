/*
 * Opens a TCP connection to a local port with a bounded wait, and makes further descriptors for a
 * connection. The socket is non-blocking, so connect returns at once; poll then waits for the
 * outcome and SO_ERROR tells what it was. Connection failures carry the port in their text.
 */
#include "debugger/LoopbackConnect.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "base/process/OsError.hpp"

namespace zarn::debugger {
namespace {

DebuggerError connect_error(std::uint16_t port, int error) {
  return DebuggerError::spawn("connect 127.0.0.1:" + std::to_string(port) + ": " + process::os_error_text(error));
}

}  // namespace

std::expected<process::UniqueFd, DebuggerError> connect_loopback(std::uint16_t port, std::chrono::milliseconds limit) {
  process::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return std::unexpected(connect_error(port, errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return socket;
  // EINPROGRESS means the connection is still being made in the background.
  if (errno != EINPROGRESS) return std::unexpected(connect_error(port, errno));

  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::unexpected(connect_error(port, ETIMEDOUT));
    pollfd watch{socket.get(), POLLOUT, 0};
    int ready = ::poll(&watch, 1, static_cast<int>(left));
    // The time left is computed anew from the fixed deadline, so signals do not lengthen the wait.
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return std::unexpected(connect_error(port, errno));
    if (ready > 0) break;
  }
  int error = 0;
  socklen_t size = sizeof error;
  // Being writable only means the attempt has ended; a refused connection shows up here as
  // ECONNREFUSED.
  if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) < 0) error = errno;
  if (error != 0) return std::unexpected(connect_error(port, error));
  return socket;
}

std::expected<process::UniqueFd, DebuggerError> duplicate(int fd) {
  // The lowest number allowed is 3, which keeps the copy off the standard streams 0 to 2.
  process::UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
  if (!copy) return std::unexpected(io_errno_error(errno));
  return copy;
}

}  // namespace zarn::debugger
