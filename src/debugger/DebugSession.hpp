// A running debug session and the shared map of all of them. The map is held
// by the manager and by every session's message reader (which removes its own
// session when the adapter's output ends). Lock order: the map's mutex before
// a session's; nothing takes the map's mutex while holding a session's.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "debugger/AdapterProcess.hpp"
#include "debugger/AdapterWriter.hpp"
#include "base/process/UniqueFd.hpp"

namespace zarn::debugger {

struct DebugSession {
  DebugSession(AdapterWriter session_writer, std::shared_ptr<AdapterProcess> session_adapter,
               process::UniqueFd kept_stdin)
      : writer(std::move(session_writer)), adapter(std::move(session_adapter)), held_stdin(std::move(kept_stdin)) {}

  std::mutex mutex;  // serialises frames, so concurrent sends never interleave
  AdapterWriter writer;
  std::shared_ptr<AdapterProcess> adapter;
  // Over tcp the adapter's standard input stays open, never written, so an
  // adapter that watches it does not take its closing as a request to quit.
  process::UniqueFd held_stdin;
};

// One dap_start in progress. It is listed before the spawn, so the exit
// teardown can end a start at any step: it marks the ticket ended and kills
// the adapter if there is one yet, and a start that gets its adapter after
// that kills it at once.
struct StartTicket {
  std::shared_ptr<AdapterProcess> adapter;  // none until the spawn succeeded
  bool ended = false;
};

struct SessionMap {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<DebugSession>> sessions;
  std::set<std::shared_ptr<StartTicket>> starting;

  std::shared_ptr<DebugSession> find(const std::string& id);
  // Removes and returns the session (null when it is not there).
  std::shared_ptr<DebugSession> remove(const std::string& id);
};

}  // namespace zarn::debugger
