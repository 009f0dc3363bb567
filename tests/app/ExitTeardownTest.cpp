// The exit teardown on real shells: none of the shells it found survives, a
// second run changes nothing, and it never waits for a child.
#include <gtest/gtest.h>

#include <fstream>

#include "pty/PtyTestSupport.hpp"
#include "app/ExitTeardown.hpp"
#include "support/CallHarness.hpp"

namespace zarn {
namespace {

using namespace std::chrono_literals;

TEST(ExitTeardown, LeavesNoneOfTheShellsAlive) {
  testing::TempDir home;
  // One shell becomes a program that ignores the hang-up and never reads its
  // terminal: only the later SIGKILL ends it.
  std::ofstream(home.path() / ".bashrc") << "[ -n \"$STUBBORN\" ] && { trap '' HUP; exec sleep 30; }\n";
  testing::CallHarness harness;
  auto sessions = std::make_shared<pty::PtySessions>();
  harness.app().state().manage(sessions);
  auto threads_before = testing::own_thread_count();

  std::vector<pid_t> shells;
  auto start = [&](const std::string& shell, bool stubborn = false) {
    std::map<std::string, std::string> env{{"HOME", home.path().string()}};
    if (stubborn) env["STUBBORN"] = "1";
    auto id = sessions->spawn({.shell = shell, .env = env}, nullptr);
    ASSERT_TRUE(id) << id.error().message();
    shells.push_back(testing::shell_pid(*sessions, *id));
  };
  for (const char* shell : {"bash", "sh", "bash"}) start(shell);
  start("bash", true);
  ASSERT_EQ(sessions->count(), 4u);
  pid_t stubborn = shells.back();
  ASSERT_TRUE(testing::eventually([&] { return testing::read_text("/proc/" + std::to_string(stubborn) + "/comm") == "sleep\n"; }));

  exit_teardown(harness.app());
  // Waiting for every shell to end would have meant waiting for the SIGKILL.
  EXPECT_FALSE(testing::process_gone(stubborn)) << "the teardown returns without waiting for a shell to end";
  EXPECT_EQ(sessions->count(), 0u);

  start("sh");  // a session created between exit requested and exit
  exit_teardown(harness.app());
  EXPECT_EQ(sessions->count(), 0u);
  exit_teardown(harness.app());  // a run with nothing left

  for (pid_t pid : shells) EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(pid); })) << pid;
  EXPECT_TRUE(sessions->wait_for_threads(10s));
  EXPECT_TRUE(testing::eventually([&] { return testing::own_thread_count() == threads_before; }));
}

TEST(ExitTeardown, WithoutTerminalsDoesNothing) {
  testing::CallHarness harness;
  exit_teardown(harness.app());
}

}  // namespace
}  // namespace zarn
