// What other subsystems may ask the terminal sessions. They see the record
// only as an opaque type, so the session map stays private to the terminals.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zarn {
class CommandCall;
}

namespace zarn::pty {

class PtySessions;

// The terminal sessions' record as the managed-state parameter `param` of a
// command (the dispatcher's "state not managed" text when it is missing).
std::shared_ptr<PtySessions> sessions_argument(const CommandCall& call, std::string_view param);

// The pid of the shell in session `id`; none when there is no such session.
std::optional<std::uint32_t> shell_pid(PtySessions& sessions, const std::string& id);

// How many terminal sessions are open.
std::size_t session_count(PtySessions& sessions);

}  // namespace zarn::pty
