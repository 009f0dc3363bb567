// Finds the TCP port an adapter reports on its standard output: the last run
// of digits of a line, 1 to 65535, within the first 50 lines. The search has
// a deadline and a line-length cap, so an adapter that never prints, or
// prints one endless line, cannot hold a start forever.
#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "debugger/DebuggerError.hpp"

namespace zarn::debugger {

inline constexpr int kPortLineLimit = 50;
inline constexpr std::size_t kPortLineMaxBytes = 8192;

// The last run of ASCII digits in `line`, when it is a port (1..65535,
// leading zeros allowed).
std::optional<std::uint16_t> port_in_line(std::string_view line);

// Reads lines from `fd` (the adapter's standard output) until one names a
// port. Fails with "adapter did not report a port" when 50 lines pass
// without one, the output ends, a read fails, a line is not UTF-8 or longer
// than the cap, or `deadline` passes. Bytes after the port line are dropped.
std::expected<std::uint16_t, DebuggerError> discover_port(int fd, std::chrono::steady_clock::time_point deadline);

}  // namespace zarn::debugger
