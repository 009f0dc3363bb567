// The GLib twin of `eventually`: for tests whose outcome arrives on the
// default main context, so the loop must run while the test waits.
#pragma once
#include <glib.h>
#include <poll.h>

#include <chrono>
#include <functional>

namespace zarn::testing {

// Runs the default main context until `ready` holds or `timeout` passes; true
// when it held. The deadline bounds only a test that goes wrong: a web process
// can take many seconds to start on a loaded machine.
inline bool pump_until(const std::function<bool()>& ready, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) {
      pollfd none{};
      ::poll(&none, 0, 2);  // nothing pending: a short nap, not a wait for an outcome
    }
  }
  return true;
}

}  // namespace zarn::testing
