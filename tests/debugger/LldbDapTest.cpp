// A whole debug session with the real lldb-dap over stdio, as the debugger
// pane drives it: initialize, launch a small program built with -g, stop at a
// breakpoint on the right line, read the stack, run to the end, disconnect;
// then exactly one exit event and no adapter, debuggee or zombie left.
#include <gtest/gtest.h>

#include <fstream>

#include "DebugHarness.hpp"
#include "base/process/Environment.hpp"

namespace zarn::debugger {
namespace {

using testing::DebugHarness;
using zarn::testing::eventually;
using zarn::testing::process_gone;

// Every wait for an adapter message or for the exit event gets a minute here, in place of the
// harness's default of 15 seconds.
constexpr int kWaitMs = 60000;

// The plain name is tried before the versioned one. The default search path is used only when PATH
// is not set at all; an empty PATH is passed on as it is.
std::optional<std::filesystem::path> find_lldb_dap() {
  const char* path = std::getenv("PATH");
  std::string search = path ? path : std::string(process::kDefaultSearchPath);
  for (const char* name : {"lldb-dap", "lldb-dap-19"})
    if (auto found = process::find_program(name, search)) return found;
  return std::nullopt;
}

// Counts from 1, as the adapter is told to with linesStartAt1. The first marked line wins; 0 means
// that no line has the marker or that the file could not be opened.
int breakpoint_line() {
  std::ifstream source(DAP_DEBUGGEE_SOURCE);
  std::string line;
  for (int number = 1; std::getline(source, line); ++number)
    if (line.find("/* breakpoint */") != std::string::npos) return number;
  return 0;
}

// Children of this test process (the adapter), by their stat line.
std::vector<pid_t> own_children() {
  std::vector<pid_t> pids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::stoi(name);
    // A process may vanish between the directory listing and this read, which shows as state 0.
    // Zombies have a state and are counted, so an empty result also means that every child has
    // been reaped.
    if (zarn::testing::process_state(pid) != 0 && zarn::testing::stat_field(pid, 2) == ::getpid()) pids.push_back(pid);
  }
  return pids;
}

// GoogleTest builds a new fixture for each test, so the harness, the session and the sequence
// numbers start afresh. A test must set id from start() before it calls request() or event(),
// since both address the session by it.
class LldbDap : public ::testing::Test {
 protected:
  json request(const std::string& command, json arguments = json::object()) {
    int seq = ++seq_;
    auto sent = h.send(id, {{"seq", seq}, {"type", "request"}, {"command", command}, {"arguments", std::move(arguments)}});
    EXPECT_TRUE(sent.ok) << sent.error();
    // Matching on request_seq passes over events and other responses that come in between. The
    // search covers everything recorded so far, so a response that arrived while the send was
    // still running is found as well.
    auto response = h.wait_for_message(
        id, [&](const json& m) { return m.value("type", "") == "response" && m.value("request_seq", -1) == seq; }, kWaitMs);
    EXPECT_TRUE(response) << "no response to " << command;
    // After a time-out the caller gets an empty object, on which value("success", false) is false,
    // so its own check fails instead of throwing.
    return response.value_or(json::object());
  }
  // With after left at 0 the first recorded event of that name matches, even if it came before
  // this call. The tests rely on this: "process" is asked for after "stopped", in whichever order
  // the two arrived.
  std::optional<json> event(const std::string& name, std::size_t after = 0) {
    return h.wait_for_message(
        id,
        [&, seen = std::size_t{0}](const json& m) mutable {
          return m.value("type", "") == "event" && m.value("event", "") == name && seen++ >= after;
        },
        kWaitMs);
  }

  DebugHarness h;
  std::string id;
  int seq_ = 0;
};

TEST_F(LldbDap, BreakpointStackContinueAndOneExit) {
  auto adapter = find_lldb_dap();
  if (!adapter) GTEST_SKIP() << "lldb-dap is not installed (scripts/install-deps installs it)";
  const int line = breakpoint_line();
  ASSERT_GT(line, 0);
  const std::string source = std::filesystem::canonical(DAP_DEBUGGEE_SOURCE).string();

  id = h.start({{"command", adapter->string()}, {"args", json::array()}, {"transport", "stdio"}});
  ASSERT_FALSE(id.empty());
  // Taken before launch, when the adapter is the only child this process should have. That makes
  // the single entry the adapter's pid.
  auto children = own_children();
  ASSERT_EQ(children.size(), 1u) << "the adapter";
  pid_t adapter_pid = children[0];

  auto init = request("initialize", {{"clientID", "zarn"}, {"adapterID", "lldb-dap"}, {"linesStartAt1", true},
                                     {"columnsStartAt1", true}, {"pathFormat", "path"}});
  ASSERT_TRUE(init.value("success", false)) << init.dump();

  auto launch = request("launch", {{"program", DAP_DEBUGGEE_PATH}, {"stopOnEntry", false}});
  ASSERT_TRUE(launch.value("success", false)) << launch.dump();
  // In the Debug Adapter Protocol this event says that the adapter is ready for breakpoints, and
  // configurationDone ends that phase. Breakpoints therefore go between the two, so that they are
  // in place before the program runs on.
  ASSERT_TRUE(event("initialized"));

  auto set = request("setBreakpoints", {{"source", {{"path", source}}}, {"breakpoints", {{{"line", line}}}}});
  ASSERT_TRUE(set.value("success", false)) << set.dump();
  ASSERT_TRUE(request("configurationDone").value("success", false));

  auto stopped = event("stopped");
  ASSERT_TRUE(stopped);
  EXPECT_EQ((*stopped)["body"].value("reason", ""), "breakpoint") << stopped->dump();
  int thread = (*stopped)["body"].value("threadId", 0);

  auto process = event("process");
  ASSERT_TRUE(process);
  pid_t debuggee = (*process)["body"].value("systemProcessId", 0);
  EXPECT_GT(debuggee, 0);

  auto trace = request("stackTrace", {{"threadId", thread}});
  ASSERT_TRUE(trace.value("success", false)) << trace.dump();
  auto frames = trace["body"]["stackFrames"];
  // Frame 0 is the innermost: the function that holds the breakpoint, then its caller. Both are
  // indexed below, so fewer than two must stop the test here.
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0].value("line", 0), line);
  EXPECT_NE(frames[0].value("name", "").find("add"), std::string::npos) << frames[0].dump();
  EXPECT_NE(frames[1].value("name", "").find("main"), std::string::npos) << frames[1].dump();

  // No more stops: run to the end.
  ASSERT_TRUE(request("setBreakpoints", {{"source", {{"path", source}}}, {"breakpoints", json::array()}}).value("success", false));
  // The empty list sent just before replaced all breakpoints of that source, so nothing stops the
  // program again.
  ASSERT_TRUE(request("continue", {{"threadId", thread}}).value("success", false));
  auto ended = h.wait_for_message(
      id,
      [](const json& m) {
        auto name = m.value("event", "");
        return m.value("type", "") == "event" && (name == "exited" || name == "terminated");
      },
      kWaitMs);
  ASSERT_TRUE(ended);
  // Either event may come first. The exit code is checked only when "exited" did, because
  // "terminated" carries none.
  if (ended->value("event", "") == "exited") {
    EXPECT_EQ((*ended)["body"].value("exitCode", -1), 0);
  }

  // The test never calls dap_stop: after this request the adapter has to leave by itself, and the
  // bridge has to notice and report the exit.
  request("disconnect", {{"terminateDebuggee", true}});
  ASSERT_TRUE(h.wait_for_exit(id, kWaitMs));
  EXPECT_TRUE(h.debug_sessions->wait_for_relays(std::chrono::seconds(10)));
  EXPECT_EQ(h.exits(id), 1);
  // The adapter is our own child and must be gone entirely. The debuggee is a grandchild, so
  // ended() also accepts a zombie that belongs to another parent.
  EXPECT_TRUE(eventually([&] { return process_gone(adapter_pid) && testing::ended(debuggee); }, std::chrono::seconds(10)))
      << "adapter or debuggee left running or as a zombie";
  EXPECT_TRUE(own_children().empty());
}

TEST_F(LldbDap, StopDuringABreakpointLeavesNoDebuggee) {
  auto adapter = find_lldb_dap();
  if (!adapter) GTEST_SKIP() << "lldb-dap is not installed (scripts/install-deps installs it)";
  const std::string source = std::filesystem::canonical(DAP_DEBUGGEE_SOURCE).string();

  id = h.start({{"command", adapter->string()}, {"args", json::array()}});
  ASSERT_FALSE(id.empty());
  // at(0) throws when there is no child, which fails the test instead of reading past the end.
  pid_t adapter_pid = own_children().at(0);
  request("initialize", {{"clientID", "zarn"}, {"adapterID", "lldb-dap"}});
  request("launch", {{"program", DAP_DEBUGGEE_PATH}});
  ASSERT_TRUE(event("initialized"));
  request("setBreakpoints", {{"source", {{"path", source}}}, {"breakpoints", {{{"line", breakpoint_line()}}}}});
  request("configurationDone");
  ASSERT_TRUE(event("stopped"));
  auto process = event("process");
  ASSERT_TRUE(process);
  pid_t debuggee = (*process)["body"].value("systemProcessId", 0);
  ASSERT_GT(debuggee, 0);
  // The debuggee must be seen alive before the stop; otherwise the check for its end would prove
  // nothing.
  ASSERT_FALSE(process_gone(debuggee));

  // No disconnect request goes out first, so dap_stop alone has to bring down both the adapter and
  // the program it holds at the breakpoint.
  EXPECT_TRUE(h.stop(id).ok);
  ASSERT_TRUE(h.wait_for_exit(id, kWaitMs));
  EXPECT_TRUE(eventually([&] { return process_gone(adapter_pid) && testing::ended(debuggee); }, std::chrono::seconds(10)))
      << "adapter or debuggee left running or as a zombie";
  EXPECT_EQ(h.exits(id), 1);
}

}  // namespace
}  // namespace zarn::debugger
