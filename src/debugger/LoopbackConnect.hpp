// The TCP connection to an adapter's reported port on 127.0.0.1, with a
// deadline (an adapter that accepts nothing cannot hold a start forever).
#pragma once
#include <chrono>
#include <cstdint>
#include <expected>

#include "debugger/DebuggerError.hpp"
#include "base/process/UniqueFd.hpp"

namespace zarn::debugger {

// A connected, close-on-exec, non-blocking socket; on failure the Spawn
// error "connect 127.0.0.1:{port}: {system text}".
std::expected<process::UniqueFd, DebuggerError> connect_loopback(std::uint16_t port, std::chrono::milliseconds limit);

// A second close-on-exec descriptor of the same connection (Io on failure).
std::expected<process::UniqueFd, DebuggerError> duplicate(int fd);

}  // namespace zarn::debugger
