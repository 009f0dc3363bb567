// The managed record of the debug adapter bridge: the running sessions, how
// a session starts (an adapter child over stdio, or over TCP on the port it
// reports), how frames reach it, how it stops, and the exit teardown that
// ends every adapter with the program.
#pragma once
#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "debugger/DebugSession.hpp"
#include "debugger/DebuggerError.hpp"
#include "debugger/RelayThreads.hpp"
#include "framework/core/AppHandle.hpp"
#include "framework/core/Json.hpp"

namespace zarn::debugger {

// Time limits on work that waits for an adapter.
struct DebuggerLimits {
  std::chrono::milliseconds port_discovery{10000};
  std::chrono::milliseconds connect{10000};
  std::chrono::milliseconds write{5000};  // dap_send runs on the window's main thread
};

struct StartRequest {
  std::string command;
  std::vector<std::string> args;
  std::optional<std::string> cwd;        // empty or none: the adapter inherits our folder
  std::optional<std::string> transport;  // exactly "tcp" selects tcp; anything else stdio
};

class DebugSessions {
 public:
  explicit DebugSessions(DebuggerLimits limits = {});
  DebugSessions(const DebugSessions&) = delete;
  DebugSessions& operator=(const DebugSessions&) = delete;

  // Starts an adapter and its relay threads; blocks (port discovery, connect),
  // so it runs on the blocking pool. The new session's id.
  std::expected<std::string, DebuggerError> start(AppHandle& app, const StartRequest& request);
  // One frame, compact JSON with sorted member names, behind its header.
  std::expected<void, DebuggerError> send(const std::string& id, const json& message);
  // Removes the session and kills its adapter's process group; the reader
  // then emits the exit event.
  std::expected<void, DebuggerError> stop(const std::string& id);

  // The exit teardown: drains the map killing every session's adapter group
  // under its session lock, and kills adapters still starting.
  void end_all();

  std::size_t session_count() const;
  // True when every relay thread has finished within `limit`.
  bool wait_for_relays(std::chrono::milliseconds limit) { return relays_->wait_idle(limit); }

 private:
  DebuggerLimits limits_;
  std::shared_ptr<SessionMap> sessions_;
  std::shared_ptr<RelayThreads> relays_;
};

// For the program's exit teardown: ends every debug adapter (nothing when no
// manager is registered).
void end_debug_adapters(AppHandle& app);

}  // namespace zarn::debugger
