// `detect_harness` against real shells on real terminals: agents started
// below a shell are found, the shell itself and other shells' processes are
// not, and the process table is sampled at most every 3 seconds. The walk up
// the parent chain is also checked on made-up tables.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "harness/HarnessDetection.hpp"
#include "pty/PtySessions.hpp"
#include "support/CallHarness.hpp"
#include "support/ProcFs.hpp"
#include "harness/HarnessCommands.hpp"

namespace zarn {
namespace harness {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;
using TimePoint = std::chrono::steady_clock::time_point;

// A clock the test moves by hand.
struct ManualClock {
  std::shared_ptr<TimePoint> now = std::make_shared<TimePoint>();
  ProcessSnapshotCache::Clock clock() const {
    return [now = now] { return *now; };
  }
  void advance(std::chrono::milliseconds by) const { *now += by; }
};

class Detection : public ::testing::Test {
 protected:
  Detection() {
    // Agents are made from sleep: a link named like the agent runs under that name.
    std::filesystem::create_symlink("/bin/sleep", bin.path() / "claude");
    std::filesystem::create_symlink("/bin/sleep", bin.path() / "gemini");
    harness.app().state().manage(terminals);
    harness.app().state().manage(cache);
  }
  ~Detection() override {
    for (const auto& id : spawned) terminals->kill(id);
    EXPECT_TRUE(terminals->wait_for_threads(10s));
  }

  std::string spawn_shell() {
    pty::SpawnRequest request;
    request.shell = "bash";
    request.env = {{{"PATH", bin.path().string() + ":/usr/bin:/bin"}, {"HOME", home.path().string()}}};
    auto id = terminals->spawn(request, [](const std::string&) {});
    EXPECT_TRUE(id.has_value());
    spawned.push_back(*id);
    return *id;
  }
  void type(const std::string& id, const std::string& text) { ASSERT_TRUE(terminals->write(id, text).has_value()); }
  pid_t shell_of(const std::string& id) {
    auto session = terminals->find(id);
    std::lock_guard lock(session->mutex);
    return session->child.pid();
  }

  // Through the command, with the cache's sample always out of date.
  json detect(const std::string& id) {
    clock.advance(3001ms);
    auto answer = harness.call(table, "detect_harness", json{{"id", id}});
    EXPECT_TRUE(answer && answer->ok) << (answer ? answer->error() : "not a command");
    return answer ? answer->value : json();
  }
  bool detects(const std::string& id, const json& expected) {
    return testing::eventually([&] { return detect(id) == expected; });
  }

  TempDir bin, home;
  ManualClock clock;
  std::shared_ptr<pty::PtySessions> terminals = std::make_shared<pty::PtySessions>();
  std::shared_ptr<ProcessSnapshotCache> cache = std::make_shared<ProcessSnapshotCache>(clock.clock());
  testing::CallHarness harness;
  CommandTable table{{harness_commands()}};
  std::vector<std::string> spawned;
};

TEST_F(Detection, AnAgentBelowTheShellIsNamed) {
  struct Row {
    const char* why;
    std::string typed;
    const char* expected;
  } rows[] = {
      {"a program named like the agent", "claude 60\n", "claude"},
      {"the agent's word in the arguments of an interpreter", "bash -c 'sleep 60; :' claude-code\n", "claude"},
      {"a grandchild", "bash -c 'gemini 60; :'\n", "gemini"},
      {"deeper still, in the background", "(bash -c 'claude 60; :') &\n", "claude"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto id = spawn_shell();
    type(id, row.typed);
    EXPECT_TRUE(detects(id, row.expected)) << detect(id);
  }
}

TEST_F(Detection, NothingIsNamedForOtherShellsOrTheShellItself) {
  auto with_agent = spawn_shell();
  auto plain = spawn_shell();
  auto renamed = spawn_shell();
  type(with_agent, "claude 60\n");
  type(plain, "sleep 60\n");
  // The shell itself carries the agent's words: its own line never counts.
  type(renamed, "exec -a claude-code bash\n");
  pid_t renamed_pid = shell_of(renamed);
  ASSERT_TRUE(testing::eventually([&] {
    return testing::read_text("/proc/" + std::to_string(renamed_pid) + "/cmdline").starts_with("claude-code");
  }));
  ASSERT_TRUE(detects(with_agent, "claude"));
  EXPECT_EQ(detect(plain), nullptr) << "an agent below another shell";
  EXPECT_EQ(detect(renamed), nullptr);
  EXPECT_EQ(detect("no-such-session"), nullptr) << "an unknown id is not an error";
}

TEST_F(Detection, AnEndedSessionGivesNull) {
  auto id = spawn_shell();
  type(id, "claude 60 &\n");
  ASSERT_TRUE(detects(id, "claude"));
  // The agent outlives its shell (it holds the terminal open, so the session
  // is not removed yet), but it is no longer below that shell.
  type(id, "exit\n");
  EXPECT_TRUE(detects(id, nullptr));

  auto gone = spawn_shell();
  type(gone, "exit\n");
  ASSERT_TRUE(testing::eventually([&] { return terminals->find(gone) == nullptr; }));
  EXPECT_EQ(detect(gone), nullptr);
}

TEST_F(Detection, AProcessStartedWithinThreeSecondsOfASampleIsSeenOnlyAfterThem) {
  auto id = spawn_shell();
  pid_t shell = shell_of(id);
  EXPECT_EQ(cache->harness_below(shell), std::nullopt);  // the sample is taken now
  type(id, "claude 60\n");
  ASSERT_TRUE(testing::eventually([&] {
    ProcessSnapshotCache fresh;  // a sample of its own, to know when the agent runs
    return fresh.harness_below(shell) == "claude";
  }));
  clock.advance(2900ms);
  EXPECT_EQ(cache->harness_below(shell), std::nullopt);
  clock.advance(100ms);
  EXPECT_EQ(cache->harness_below(shell), std::nullopt) << "exactly 3 seconds old is still fresh";
  clock.advance(1ms);
  EXPECT_EQ(cache->harness_below(shell), "claude");
}

// Made-up process tables: pid 1 is the shell.
ProcessSnapshotCache made_up(std::vector<ProcessRecord> table, std::shared_ptr<std::atomic<int>> samples = {}) {
  return ProcessSnapshotCache(std::chrono::steady_clock::now, [table, samples] {
    if (samples) ++*samples;
    return table;
  });
}

// A chain 1 <- 2 <- ... <- 1+generations, the last one an agent.
std::vector<ProcessRecord> chain(std::uint32_t generations) {
  std::vector<ProcessRecord> table{{1, std::nullopt, "bash"}};
  for (std::uint32_t pid = 2; pid <= generations + 1; ++pid)
    table.push_back({pid, pid - 1, pid == generations + 1 ? "claude" : "sh"});
  return table;
}

TEST(ParentWalk, StopsAfter64StepsAndAtBrokenChains) {
  struct Row {
    const char* why;
    std::vector<ProcessRecord> table;
    std::optional<std::string> expected;
  } rows[] = {
      {"64 generations down", chain(64), "claude"},
      {"65 generations down is too deep", chain(65), std::nullopt},
      {"a parent missing from the table", {{1, std::nullopt, "bash"}, {3, 2, "claude"}}, std::nullopt},
      {"a loop in the parents ends", {{1, std::nullopt, "bash"}, {5, 6, "claude"}, {6, 5, "sh"}}, std::nullopt},
      {"the first agent in table order wins",
       {{1, std::nullopt, "bash"}, {4, 1, "gemini"}, {3, 1, "claude"}}, "gemini"},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(made_up(row.table).harness_below(1), row.expected);
  }
}

TEST(ParentWalk, ConcurrentCallersShareOneSample) {
  auto samples = std::make_shared<std::atomic<int>>(0);
  auto cache = made_up(chain(1), samples);
  std::vector<std::thread> callers;
  std::atomic<int> found = 0;
  for (int i = 0; i < 8; ++i)
    callers.emplace_back([&] { found += cache.harness_below(1) == "claude"; });
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(found, 8);
  EXPECT_EQ(*samples, 1);
}

}  // namespace
}  // namespace harness
}  // namespace zarn
