// Headless agent runs (`zarn_cli`) over and over through the program's
// commands, with fake claude and codex programs on the PATH: plain answers,
// runs with an MCP file, failing runs, runs killed by a signal, output past
// the pipe buffers on both streams, and a child that holds the output open
// after the run has ended. Every answer is checked; afterwards the program's
// descriptors, threads and children are back where they started, no MCP
// file is left, and its memory has stopped growing.
//
// ZARN_SOAK_CYCLES sets the count (200 by default; the benchmark runs 1,000).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/CommandRegistry.hpp"
#include "support/CallHarness.hpp"
#include "support/ProcFs.hpp"
#include "support/ScopedEnv.hpp"

namespace zarn {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

int cycles() {
  const char* value = std::getenv("ZARN_SOAK_CYCLES");
  return value && *value ? std::atoi(value) : 200;
}

// Both fakes read the prompt from standard input and act on its first word.
// The flood is four times a pipe's buffer on each stream: enough to hang a
// reader that drains one stream at a time.
// Tools are named by their full paths: the PATH holds the fakes alone.
constexpr const char* kFakeClaude = R"(prompt=$(/bin/cat)
case "$prompt" in
  answer*) printf '{"result":"%s","session_id":"s-1"}' "$prompt" ;;
  mcp*) [ "$4" = --mcp-config ] && [ -s "$5" ] || exit 3
        printf '{"result":"read %s"}' "$prompt" ;;
  fail*) echo "rate limited" >&2; exit 1 ;;
esac
)";
constexpr const char* kFakeCodex = R"(prompt=$(/bin/cat)
case "$prompt" in
  killed*) kill -9 $$ ;;
  flood*) /usr/bin/head -c 262144 /dev/zero | /usr/bin/tr '\0' o &
          /usr/bin/head -c 262144 /dev/zero | /usr/bin/tr '\0' e >&2; wait ;;
  late*) (/bin/sleep 0.05; echo late-tail) & echo "$prompt" ;;
esac
)";

struct RunKind {
  const char* name;
  const char* backend;
  const char* prompt;
  bool mcp;
  bool answers;         // true: an answer, false: an error text
  std::string expect;   // found in the answer's text or the error
  std::size_t size = 0; // the answer's text length, when it matters
};

const RunKind kKinds[] = {
    {"a plain answer", "claude-code", "answer", false, true, "answer"},
    {"a run with an MCP file", "claude-code", "mcp", true, true, "read mcp"},
    {"a failing run", "claude-code", "fail", false, false, "rate limited"},
    {"a run killed by a signal", "codex", "killed", false, false, "codex returned no output"},
    {"output past the pipe buffers on both streams", "codex", "flood", false, true, "ooo", 256 << 10},
    {"a child holding the output after the run", "codex", "late", false, true, "late-tail"},
};

int mcp_files_in(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("zarn-mcp-")) ++count;
  return count;
}

TEST(HeadlessSoak, AgentRunsComeAndGoWithoutLeaving) {
  testing::TempDir bin, temp;
  bin.write_script("claude", kFakeClaude);
  bin.write_script("codex", kFakeCodex);
  testing::ScopedEnv path("PATH", bin.path().string());
  testing::ScopedEnv tmpdir("TMPDIR", temp.path().string());
  testing::CallHarness harness;
  const auto& table = program_commands();

  const int total = cycles();
  const auto fds_before = testing::own_fd_count();
  std::size_t threads_after_warmup = 0, rss_after_warmup = 0;
  auto started = std::chrono::steady_clock::now();
  for (int cycle = 0; cycle < total; ++cycle) {
    const auto& kind = kKinds[cycle % std::size(kKinds)];
    SCOPED_TRACE(std::string(kind.name) + ", cycle " + std::to_string(cycle));
    auto answer = harness.call(table, "zarn_cli", json{{"backend", kind.backend}, {"prompt", kind.prompt}, {"mcp", kind.mcp}});
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->ok, kind.answers) << answer->error();
    std::string said = answer->ok ? answer->value.at("text").get<std::string>() : answer->error();
    EXPECT_NE(said.find(kind.expect), std::string::npos) << said.substr(0, 200);
    if (kind.size) {
      EXPECT_EQ(said.size(), kind.size);
    }

    if (cycle + 1 == std::min(50, total)) {
      threads_after_warmup = testing::own_thread_count();
      rss_after_warmup = testing::own_rss_kib();
    }
  }
  auto took = std::chrono::steady_clock::now() - started;

  EXPECT_TRUE(testing::eventually([&] { return testing::own_children().pids.empty(); }, 30s))
      << testing::own_children().pids.size() << " children left, " << testing::own_children().zombies << " zombies";
  EXPECT_TRUE(testing::eventually([&] { return testing::own_fd_count() == fds_before; }, 10s))
      << testing::own_fd_count() << " descriptors open, " << fds_before << " before";
  EXPECT_TRUE(testing::eventually([&] { return testing::own_thread_count() <= threads_after_warmup; }, 10s))
      << testing::own_thread_count() << " threads, " << threads_after_warmup << " after the first cycles";
  EXPECT_EQ(mcp_files_in(temp.path()), 0) << "MCP files were left";
  auto rss = testing::own_rss_kib();
#ifndef __SANITIZE_ADDRESS__
  // Under AddressSanitizer freed memory sits in its quarantine, so RSS grows
  // without a leak; the leak checker speaks for memory there instead.
  EXPECT_LE(rss, rss_after_warmup + 5 * 1024) << "RSS " << rss << " KiB, " << rss_after_warmup << " KiB after 50 cycles";
#endif
  std::fflush(stdout);
  std::printf("%d headless runs in %.1f s (%.1f ms a run); RSS %zu KiB after 50 runs, %zu KiB at the end\n", total,
              std::chrono::duration<double>(took).count(),
              std::chrono::duration<double, std::milli>(took).count() / total, rss_after_warmup, rss);
}

}  // namespace
}  // namespace zarn
