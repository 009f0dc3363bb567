// Signals every process of one session but its leader. Closing a terminal
// hangs up only its session leader; jobs the shell disowned keep running on
// the dead terminal unless they are told too.
#pragma once
#include <sys/types.h>

#include <span>

namespace zarn::process {

// Sends `sig` to each process whose session id is one of `sessions` (other
// than a leader itself), in one pass over the process table. Each is opened
// as a pidfd and its session checked again before the signal, so a pid
// reused meanwhile is never hit. Returns how many were signalled.
int signal_session_members(std::span<const pid_t> sessions, int sig);
inline int signal_session_members(pid_t session, int sig) { return signal_session_members({&session, 1}, sig); }

}  // namespace zarn::process
