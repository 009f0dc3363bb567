/*
 * Looks up and removes sessions under the map's mutex, handing out shared ownership so a session
 * in use outlives its removal.
 */
#include "debugger/DebugSession.hpp"

namespace zarn::debugger {

std::shared_ptr<DebugSession> SessionMap::find(const std::string& id) {
  std::lock_guard lock(mutex);
  auto it = sessions.find(id);
  return it == sessions.end() ? nullptr : it->second;
}

std::shared_ptr<DebugSession> SessionMap::remove(const std::string& id) {
  std::lock_guard lock(mutex);
  auto it = sessions.find(id);
  if (it == sessions.end()) return nullptr;
  // Keeps the session alive past the erase, so its release falls to the caller, outside this lock.
  auto session = std::move(it->second);
  sessions.erase(it);
  return session;
}

}  // namespace zarn::debugger
