#include "lib/exit/ExitTeardown.hpp"

#include "pty/PtyManager.hpp"

namespace zarn {

void exit_teardown(AppHandle& app) {
  // Terminals first: under the map lock, each session's stream is closed and
  // its shell (with its session's jobs) hung up.
  if (auto terminals = app.state().get<pty::PtyManager>()) terminals->close_all();

  // Debug adapters next, once DebuggerManager exists: lock its session map,
  // take every entry out, and for each lock the session and kill its adapter
  // (forced, errors ignored), then release the entry.
}

}  // namespace zarn
