/*
 * Gathers an adapter's output into lines and returns the port from the first line that holds one.
 * Each turn of the loop either examines one gathered line or, when none is whole, waits for more
 * bytes until the deadline. Failures of every kind end in the same error text.
 */
#include "debugger/PortDiscovery.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/text/Utf8Text.hpp"

namespace zarn::debugger {
namespace {

constexpr std::size_t kReadSize = 8192;

DebuggerError no_port() { return DebuggerError::spawn("adapter did not report a port"); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::uint16_t> port_in_line(std::string_view line) {
  // In "try 2: listening on :4711" the last digit is the final 1, and walking back stops at the
  // colon, giving 4711.
  auto last = line.find_last_of("0123456789");
  if (last == std::string_view::npos) return std::nullopt;
  auto first = last;
  while (first > 0 && is_digit(line[first - 1])) --first;
  std::uint32_t value = 0;
  for (auto i = first; i <= last; ++i) {
    value = value * 10 + static_cast<std::uint32_t>(line[i] - '0');
    // Tested at each digit, so value never exceeds 655359 and cannot overflow however long the run
    // is.
    if (value > 65535) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::expected<std::uint16_t, DebuggerError> discover_port(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string pending;  // the line read so far
  char chunk[kReadSize];
  int examined = 0;
  bool ended = false;
  while (examined < kPortLineLimit) {
    // Examine every whole line already read; at the end, the rest is a line too.
    auto newline = pending.find('\n');
    // Output that ends in "port 4711" without a newline is therefore still examined.
    if (newline != std::string::npos || (ended && !pending.empty())) {
      auto length = newline == std::string::npos ? pending.size() : newline + 1;
      std::string_view line(pending.data(), length);
      if (!text::is_valid_utf8(line)) return std::unexpected(no_port());
      ++examined;
      if (auto port = port_in_line(line)) return *port;
      pending.erase(0, length);
      continue;
    }
    // Whole lines are used up by now, so the cap measures one unfinished line.
    if (ended || pending.size() > kPortLineMaxBytes) return std::unexpected(no_port());

    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::unexpected(no_port());
    pollfd watch{fd, POLLIN, 0};
    int ready = ::poll(&watch, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return std::unexpected(no_port());
    if (ready == 0) continue;  // the deadline check above ends it
    auto n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return std::unexpected(no_port());
    // The loop goes round once more to examine what is left in pending.
    if (n == 0) ended = true;
    pending.append(chunk, static_cast<std::size_t>(n));
  }
  return std::unexpected(no_port());
}

}  // namespace zarn::debugger
