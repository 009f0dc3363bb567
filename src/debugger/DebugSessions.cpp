/*
 * Routes a frame or a stop request to the session with the given id, and kills the adapters at
 * exit. send finds the session under the map's mutex but writes under the session's own, so it
 * holds no map lock while it writes. stop takes the session out of the map before killing its
 * adapter, so a second stop reports it as not found.
 */
#include "debugger/DebugSessions.hpp"

namespace zarn::debugger {

DebugSessions::DebugSessions(DebuggerLimits limits)
    : limits_(limits), sessions_(std::make_shared<SessionMap>()), relays_(std::make_shared<RelayThreads>()) {}

std::expected<void, DebuggerError> DebugSessions::send(const std::string& id, const json& message) {
  auto session = sessions_->find(id);
  if (!session) return std::unexpected(DebuggerError::not_found(id));
  // Serialised before the session lock is taken.
  std::string body;
  try {
    // dump throws when a string in the message is not valid UTF-8.
    body = message.dump();
  } catch (const json::exception& error) {
    return std::unexpected(DebuggerError::serialize(error.what()));
  }
  std::lock_guard lock(session->mutex);
  return session->writer.write_frame(body);
}

std::expected<void, DebuggerError> DebugSessions::stop(const std::string& id) {
  auto session = sessions_->remove(id);
  if (!session) return std::unexpected(DebuggerError::not_found(id));
  std::lock_guard lock(session->mutex);
  session->adapter->kill_group();
  return {};
}

void DebugSessions::end_all() {
  // Outlives the lock below, so sessions whose last reference is here are destroyed after the
  // mutex is released.
  std::map<std::string, std::shared_ptr<DebugSession>> drained;
  {
    std::lock_guard lock(sessions_->mutex);
    for (auto& [id, session] : sessions_->sessions) {
      std::lock_guard session_lock(session->mutex);
      session->adapter->kill_group();
    }
    drained.swap(sessions_->sessions);
    for (const auto& ticket : sessions_->starting) {
      // A start still without an adapter reads this mark in attach and kills the adapter it gets.
      ticket->ended = true;
      if (ticket->adapter) ticket->adapter->kill_group();
    }
  }
}

std::size_t DebugSessions::session_count() const {
  std::lock_guard lock(sessions_->mutex);
  return sessions_->sessions.size();
}

void end_debug_adapters(AppHandle& app) {
  if (auto debug_sessions = app.state().get<DebugSessions>()) debug_sessions->end_all();
}

}  // namespace zarn::debugger
