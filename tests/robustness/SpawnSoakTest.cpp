// Terminals started and killed over and over through the program's commands:
// pty_spawn, output through the pane's channel, pty_kill. Some cycles leave
// a background job, some run a child that ignores the hang-up, some shells
// exit by themselves. Afterwards the program's descriptors, threads and
// children are back where they started, no process of a killed terminal is
// left, and its memory has stopped growing.
//
// ZARN_SOAK_CYCLES sets the count (200 by default; the benchmark runs 1,000).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandRegistry.hpp"
#include "app/Setup.hpp"
#include "pty/PtySessions.hpp"
#include "support/CallHarness.hpp"
#include "pty/PtyTestSupport.hpp"
#include "support/ProcFs.hpp"

namespace zarn {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A pane's channel that keeps only what a cycle needs: whether its marker
// has arrived.
class MarkerChannel final : public Channel {
 public:
  MarkerChannel(unsigned long long id, std::string marker) : id_(id), marker_(std::move(marker)) {}
  bool send(std::string json_text) override {
    std::lock_guard lock(mutex_);
    tail_ += json::parse(json_text).get<std::string>();
    if (tail_.find(marker_) != std::string::npos) seen_ = true;
    if (tail_.size() > 4096) tail_.erase(0, tail_.size() - 256);
    changed_.notify_all();
    return true;
  }
  bool send_text(std::string text) override { return send(json(std::move(text)).dump()); }
  unsigned long long id() const override { return id_; }
  std::size_t backlog_bytes() const override { return 0; }
  bool wait_for_marker(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return seen_; });
  }

 private:
  unsigned long long id_;
  std::string marker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string tail_;
  bool seen_ = false;
};

class OneChannel final : public ChannelFactory {
 public:
  ChannelPtr open(unsigned long long id) override { return id == next_id ? next : nullptr; }
  unsigned long long next_id = 0;
  std::shared_ptr<MarkerChannel> next;
};

// Live processes in any of these sessions.
std::vector<pid_t> left_in_sessions(const std::set<pid_t>& sessions) {
  std::vector<pid_t> out;
  for (auto& entry : fs::directory_iterator("/proc")) {
    auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::stoi(name);
    char state = testing::process_state(pid);
    if (state == 0 || state == 'Z') continue;
    long sid = 0;
    try {
      sid = testing::stat_field(pid, 5);
    } catch (...) {
      continue;
    }
    if (sessions.contains(static_cast<pid_t>(sid))) out.push_back(pid);
  }
  return out;
}

int cycles() {
  const char* value = std::getenv("ZARN_SOAK_CYCLES");
  return value && *value ? std::atoi(value) : 200;
}

// What each cycle types into its shell before it is killed; "{m}" is the
// cycle's marker.
struct CycleKind {
  const char* name;
  const char* input;
  bool exits_itself;
};
const CycleKind kKinds[] = {
    {"plain", "echo {m}\n", false},
    {"background job", "sleep 1000 & echo {m}\n", false},
    {"child ignoring the hang-up", "sh -c 'trap \"\" HUP; echo {m}; exec sleep 1000'\n", false},
    {"shell exiting by itself", "echo {m}; exit\n", true},
};

TEST(SpawnSoak, TerminalsComeAndGoWithoutLeaving) {
  testing::TempDir home;
  AppPaths paths;
  paths.home_dir = home.path();
  paths.temp_dir = home.path();
  testing::CallHarness harness(paths);
  manage_records(harness.app());
  OneChannel channels;
  harness.set_channels(&channels);
  auto terminals = harness.app().state().get<pty::PtySessions>();
  ASSERT_NE(terminals, nullptr);
  const auto& table = program_commands();

  auto call = [&](const std::string& name, json args) {
    auto answer = harness.call(table, name, std::move(args));
    return answer ? *answer : testing::Answer{};
  };

  const int total = cycles();
  const auto fds_before = testing::own_fd_count();
  std::size_t threads_before = 0, rss_after_warmup = 0;
  std::set<pid_t> sessions;
  auto started = std::chrono::steady_clock::now();
  for (int cycle = 0; cycle < total; ++cycle) {
    const auto& kind = kKinds[cycle % std::size(kKinds)];
    SCOPED_TRACE(std::string(kind.name) + ", cycle " + std::to_string(cycle));
    auto spawned = call("pty_spawn", {{"shell", "sh"}, {"cwd", home.path().string()},
                                      {"env", {{"HOME", home.path().string()}, {"PS1", "$ "}}}});
    ASSERT_TRUE(spawned.ok) << spawned.error();
    auto id = spawned.value.get<std::string>();
    pid_t shell = testing::shell_pid(*terminals, id);
    sessions.insert(shell);  // the shell leads its own session

    std::string marker = "soak-" + std::to_string(cycle) + "-done";
    channels.next_id = static_cast<unsigned long long>(cycle) + 1;
    channels.next = std::make_shared<MarkerChannel>(channels.next_id, marker);
    auto attached = call("pty_attach_stream", {{"id", id}, {"channel", "__zarnChannel__:" + std::to_string(channels.next_id)}});
    ASSERT_TRUE(attached.ok) << attached.error();
    std::string input = kind.input;
    // Typed in two pieces, so the echo of the input is not the marker.
    auto at = input.find("{m}");
    input.replace(at, 3, "soak-" + std::to_string(cycle) + "-\"\"done");
    ASSERT_TRUE(call("pty_write", {{"id", id}, {"data", input}}).ok);
    ASSERT_TRUE(channels.next->wait_for_marker(20s)) << "no output";
    if (kind.exits_itself) {
      ASSERT_TRUE(testing::eventually([&] { return terminals->find(id) == nullptr; }, 20s)) << "the session stayed";
    }
    auto killed = call("pty_kill", {{"id", id}});
    if (!kind.exits_itself) {
      ASSERT_TRUE(killed.ok) << killed.error();
    } else {
      ASSERT_TRUE(killed.ok || !killed.error().empty());  // already gone: an error text, no crash
    }
    channels.next.reset();

    if (cycle + 1 == std::min(50, total)) {
      ASSERT_TRUE(terminals->wait_for_threads(20s));
      threads_before = testing::own_thread_count();
      rss_after_warmup = testing::own_rss_kib();
    }
  }
  auto took = std::chrono::steady_clock::now() - started;

  ASSERT_TRUE(terminals->wait_for_threads(30s));
  EXPECT_TRUE(testing::eventually([&] { return testing::own_children().pids.empty(); }, 30s))
      << testing::own_children().pids.size() << " children left, " << testing::own_children().zombies << " zombies";
  EXPECT_TRUE(testing::eventually([&] { return left_in_sessions(sessions).empty(); }, 30s))
      << left_in_sessions(sessions).size() << " processes of killed terminals are still running";
  EXPECT_TRUE(testing::eventually([&] { return testing::own_fd_count() == fds_before; }, 10s))
      << testing::own_fd_count() << " descriptors open, " << fds_before << " before";
  EXPECT_TRUE(testing::eventually([&] { return testing::own_thread_count() <= threads_before; }, 10s))
      << testing::own_thread_count() << " threads, " << threads_before << " after the first cycles";
  auto rss = testing::own_rss_kib();
#ifndef __SANITIZE_ADDRESS__
  // Under AddressSanitizer freed memory sits in its quarantine, so RSS grows
  // without a leak; the leak checker speaks for memory there instead.
  EXPECT_LE(rss, rss_after_warmup + 5 * 1024) << "RSS " << rss << " KiB, " << rss_after_warmup << " KiB after 50 cycles";
#endif
  std::fflush(stdout);
  std::printf("%d spawn/kill cycles in %.1f s (%.1f ms a cycle); RSS %zu KiB after 50 cycles, %zu KiB at the end\n",
              total, std::chrono::duration<double>(took).count(),
              std::chrono::duration<double, std::milli>(took).count() / total, rss_after_warmup, rss);
  // Whatever a failure left behind goes with the test.
  for (pid_t pid : left_in_sessions(sessions)) ::kill(pid, SIGKILL);
}

}  // namespace
}  // namespace zarn
