// The exit teardown on real shells: none of the shells it found survives, a
// second run changes nothing, and it never waits for a child.
#include <gtest/gtest.h>

#include "pty/PtyTestSupport.hpp"
#include "app/ExitTeardown.hpp"
#include "support/CallHarness.hpp"

namespace zarn {
namespace {

using namespace std::chrono_literals;

TEST(ExitTeardown, LeavesNoneOfTheShellsAlive) {
  testing::TempDir home;
  testing::CallHarness harness;
  auto manager = std::make_shared<pty::PtySessions>();
  harness.app().state().manage(manager);
  auto threads_before = testing::own_thread_count();

  std::vector<pid_t> shells;
  auto start = [&](const std::string& shell) {
    auto id = manager->spawn({.shell = shell, .env = std::map<std::string, std::string>{{"HOME", home.path().string()}}},
                             nullptr);
    ASSERT_TRUE(id) << id.error().message();
    shells.push_back(testing::shell_pid(*manager, *id));
  };
  for (const char* shell : {"bash", "sh", "bash"}) start(shell);
  ASSERT_EQ(manager->count(), 3u);

  auto started = std::chrono::steady_clock::now();
  exit_teardown(harness.app());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 100ms) << "nothing is waited for";
  EXPECT_EQ(manager->count(), 0u);

  start("sh");  // a session created between exit requested and exit
  exit_teardown(harness.app());
  EXPECT_EQ(manager->count(), 0u);
  exit_teardown(harness.app());  // a run with nothing left

  for (pid_t pid : shells) EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(pid); })) << pid;
  EXPECT_TRUE(manager->wait_for_threads(10s));
  EXPECT_TRUE(testing::eventually([&] { return testing::own_thread_count() == threads_before; }));
}

TEST(ExitTeardown, WithoutTerminalsDoesNothing) {
  testing::CallHarness harness;
  exit_teardown(harness.app());
}

}  // namespace
}  // namespace zarn
