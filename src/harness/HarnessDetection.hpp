// `detect_harness`: the agent running in a terminal session, found in the
// process tree below the session's shell.
#pragma once
#include <optional>
#include <string>

#include "harness/ProcessSnapshotCache.hpp"
#include "pty/SessionQueries.hpp"

namespace zarn::harness {

// None for an unknown or ended session, or when no agent runs below its shell.
// The terminal locks are held only to read the shell's pid, never together
// with the cache's.
std::optional<std::string> detect_harness(pty::PtySessions& terminals, ProcessSnapshotCache& cache,
                                          const std::string& session_id);

}  // namespace zarn::harness
