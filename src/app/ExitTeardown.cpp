#include "app/ExitTeardown.hpp"

#include "debugger/DebugSessions.hpp"
#include "pty/PtySessions.hpp"

namespace zarn {

void exit_teardown(AppHandle& app) {
  // Terminals first: under the map lock, each session's stream is closed and
  // its shell (with its session's jobs) hung up.
  if (auto terminals = app.state().get<pty::PtySessions>()) terminals->close_all();

  // Debug adapters next: every session taken out and its adapter's process
  // group killed under the session lock, and every start in flight ended.
  debugger::end_debug_adapters(app);
}

}  // namespace zarn
