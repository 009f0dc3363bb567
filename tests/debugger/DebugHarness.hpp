// The bridge's commands through the real dispatcher, headless, with the
// page's side recorded: every event the page would receive, in order. Tests
// start the fake adapter (or the real one) and wait on these events with a
// time-out; the harness ends every adapter and waits for the relay threads
// before it goes.
#pragma once
#include <dirent.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "debugger/DebugSessions.hpp"
#include "support/CallHarness.hpp"
#include "support/ProcFs.hpp"
#include "debugger/DebuggerCommands.hpp"

namespace zarn::debugger::testing {

using zarn::testing::Answer;

struct PageEvent {
  std::string name;
  json payload;
};

class DebugHarness {
 public:
  explicit DebugHarness(DebuggerLimits limits = {})
      : table_({debugger_commands()}), debug_sessions(std::make_shared<DebugSessions>(limits)) {
    harness_.app().state().manage(debug_sessions);
    harness_.app().events().set_page_sink(
        [this](const std::string& name, const json& payload) { events.push_back({name, payload}); });
  }
  ~DebugHarness() {
    debug_sessions->end_all();
    EXPECT_TRUE(debug_sessions->wait_for_relays(std::chrono::seconds(15))) << "relay threads still running";
    harness_.main().run_pending();
  }

  Answer call(const std::string& name, json args = json::object(), int timeout_ms = 30000) {
    return *harness_.call(table_, name, std::move(args), timeout_ms);
  }
  // Starts a session and gives its id (empty, with a failure, when it fails).
  std::string start(json args) {
    auto answer = call("dap_start", std::move(args));
    EXPECT_TRUE(answer.ok) << answer.error();
    return answer.ok ? answer.value.get<std::string>() : std::string();
  }
  Answer send(const std::string& id, json message) { return call("dap_send", {{"id", id}, {"message", std::move(message)}}); }
  Answer stop(const std::string& id) { return call("dap_stop", {{"id", id}}); }

  // Runs the main thread until `done` holds or the time-out passes.
  bool wait_until(const std::function<bool()>& done, int timeout_ms = 15000) {
    return harness_.main().run_until(done, timeout_ms);
  }

  std::vector<json> messages(const std::string& id) const {
    std::vector<json> found;
    for (const auto& e : events)
      if (e.name == "debug:" + id + ":message") found.push_back(e.payload);
    return found;
  }
  std::string stderr_text(const std::string& id) const {
    std::string text;
    for (const auto& e : events)
      if (e.name == "debug:" + id + ":stderr") text += e.payload.get<std::string>();
    return text;
  }
  int exits(const std::string& id) const {
    int count = 0;
    for (const auto& e : events)
      if (e.name == "debug:" + id + ":exit") {
        EXPECT_TRUE(e.payload.is_null());
        ++count;
      }
    return count;
  }
  bool wait_for_exit(const std::string& id, int timeout_ms = 15000) {
    return wait_until([&] { return exits(id) > 0; }, timeout_ms);
  }
  // Waits for the first message of the session that `match` accepts.
  std::optional<json> wait_for_message(const std::string& id, const std::function<bool(const json&)>& match,
                                       int timeout_ms = 15000) {
    std::optional<json> found;
    wait_until(
        [&] {
          for (const auto& m : messages(id))
            if (match(m)) {
              found = m;
              return true;
            }
          return false;
        },
        timeout_ms);
    return found;
  }

  AppHandle& app() { return harness_.app(); }

  std::vector<PageEvent> events;

 private:
  zarn::testing::CallHarness harness_;
  CommandTable table_;

 public:
  std::shared_ptr<DebugSessions> debug_sessions;
};

// A process that is no longer running and that we do not have to reap:
// gone from the table, or a zombie whose parent is not us (an orphaned
// grandchild waits for the system's init to reap it, on its own schedule).
inline bool ended(pid_t pid) {
  char state = zarn::testing::process_state(pid);
  return state == 0 || (state == 'Z' && zarn::testing::stat_field(pid, 2) != ::getpid());
}

// dap_start's arguments for the fake adapter.
inline json fake(std::vector<std::string> args) { return {{"command", DAP_FAKE_PATH}, {"args", std::move(args)}}; }

// A marker argument unique to one test, to find its processes in /proc.
inline std::string marker() {
  static int next = 0;
  return "--marker=" + std::to_string(::getpid()) + "-" + std::to_string(++next);
}

// Pids of running processes whose command line holds `text` (a zombie has
// an empty command line, so find pids while they run).
inline std::vector<pid_t> pids_with_argument(const std::string& text) {
  std::vector<pid_t> pids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    auto cmdline = zarn::testing::read_text(entry.path() / "cmdline");
    std::string wanted = text;
    wanted.push_back('\0');
    if (cmdline.find(wanted) != std::string::npos) pids.push_back(std::stoi(name));
  }
  return pids;
}

}  // namespace zarn::debugger::testing
