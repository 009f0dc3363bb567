/*
 * Answers other subsystems' questions by passing them on to PtySessions.
 */
#include "pty/SessionQueries.hpp"

#include "framework/dispatch/CommandCall.hpp"
#include "pty/PtySessions.hpp"

namespace zarn::pty {

std::shared_ptr<PtySessions> sessions_argument(const CommandCall& call, std::string_view param) {
  return call.state<PtySessions>(param);
}

std::optional<std::uint32_t> shell_pid(PtySessions& sessions, const std::string& id) {
  auto session = sessions.find(id);
  if (!session) return std::nullopt;
  // The shared pointer from find keeps the session alive while its pid is read under its own lock.
  std::lock_guard lock(session->mutex);
  pid_t pid = session->child.pid();
  // Zero or negative means no pid, and would turn into a bogus unsigned number.
  if (pid <= 0) return std::nullopt;
  return static_cast<std::uint32_t>(pid);
}

std::size_t session_count(PtySessions& sessions) { return sessions.count(); }

}  // namespace zarn::pty
