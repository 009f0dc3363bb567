// However a session ends (dap_stop, the adapter's own exit while a grandchild
// still holds its output, or the program's exit teardown, even during a
// start) the page gets exactly one exit event, the adapter is reaped (no
// zombie), no descriptor leaks, and a kill reaches the adapter's whole
// process group.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <future>

#include "DebugHarness.hpp"

namespace zarn::debugger {
namespace {

using namespace std::chrono_literals;
using testing::DebugHarness;
using testing::fake;
using testing::marker;
using testing::pids_with_argument;
using zarn::testing::eventually;
using zarn::testing::process_gone;
using zarn::testing::TempDir;

// The adapter's and its grandchild's pids, from the fake's pid file.
std::pair<pid_t, pid_t> read_pids(const std::filesystem::path& file) {
  std::pair<pid_t, pid_t> pids{0, 0};
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(file); })) << "no pid file";
  std::ifstream(file) >> pids.first >> pids.second;
  return pids;
}

// The adapter is ours to reap, so it must be gone from the table; its
// grandchild only has to have ended.
bool all_ended(pid_t adapter, std::initializer_list<pid_t> others) {
  return eventually([&] {
    if (!process_gone(adapter)) return false;
    for (pid_t pid : others)
      if (!testing::ended(pid)) return false;
    return true;
  });
}

TEST(Teardown, StopEndsTheWholeGroupAndOwnExitStillEndsTheSession) {
  struct Row {
    const char* why;
    std::string then;  // what the adapter does after forking its grandchild
    bool stop;         // end it with dap_stop
  };
  const Row rows[] = {
      {"dap_stop ends the adapter and its grandchild", "echo", true},
      {"the adapter exits while its grandchild holds its output", "exit", false},
  };
  DebugHarness h;
  TempDir dir;
  auto baseline_fds = zarn::testing::own_fd_count();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto pid_file = dir.path() / (row.then + ".pids");
    auto id = h.start(fake({"grandchild", pid_file.string(), row.then}));
    auto [adapter, grandchild] = read_pids(pid_file);
    ASSERT_GT(adapter, 0);
    ASSERT_GT(grandchild, 0);
    if (row.stop) {
      EXPECT_TRUE(h.stop(id).ok);
    }
    ASSERT_TRUE(h.wait_for_exit(id)) << "no exit event";
    EXPECT_TRUE(h.debug_sessions->wait_for_relays(10s));
    EXPECT_EQ(h.exits(id), 1);
    EXPECT_EQ(h.debug_sessions->session_count(), 0u);
    if (row.stop) {
      EXPECT_TRUE(all_ended(adapter, {grandchild})) << "left running or as a zombie";
    } else {
      // The session ended although its output is still open; what the
      // adapter left behind is not ours to kill.
      EXPECT_TRUE(all_ended(adapter, {}));
      ::kill(grandchild, SIGKILL);
    }
  }
  EXPECT_EQ(zarn::testing::own_fd_count(), baseline_fds) << "a descriptor leaked";
}

TEST(Teardown, ExitTeardownEndsSessionsAndStartsInFlight) {
  DebuggerLimits limits;
  limits.port_discovery = 60s;  // only the teardown can end this start
  DebugHarness h(limits);
  TempDir dir;
  auto first = h.start(fake({"grandchild", (dir.path() / "a").string(), "echo"}));
  auto second = h.start(fake({"echo"}));
  auto [adapter, grandchild] = read_pids(dir.path() / "a");

  auto tag = marker();
  auto pending = std::async(std::launch::async, [&] { return h.debug_sessions->start(h.app(), {DAP_FAKE_PATH, {"silent", tag}, {}, "tcp"}); });
  std::vector<pid_t> starting;
  ASSERT_TRUE(eventually([&] { return !(starting = pids_with_argument(tag)).empty(); }));

  h.debug_sessions->end_all();
  EXPECT_EQ(h.debug_sessions->session_count(), 0u);
  ASSERT_EQ(pending.wait_for(10s), std::future_status::ready) << "the start in flight was not ended";
  auto result = pending.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "spawn error: adapter did not report a port");

  for (const auto& id : {first, second}) {
    ASSERT_TRUE(h.wait_for_exit(id));
    EXPECT_EQ(h.exits(id), 1);
  }
  EXPECT_TRUE(all_ended(adapter, {grandchild}));
  EXPECT_TRUE(all_ended(starting[0], {}));
}

}  // namespace
}  // namespace zarn::debugger
