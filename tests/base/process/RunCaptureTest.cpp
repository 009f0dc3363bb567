// run_capture with children that print a lot on both streams, that stop
// reading their input, that never end, and that fail.
#include <gtest/gtest.h>

#include <chrono>

#include "base/process/Process.hpp"
#include "support/ProcFs.hpp"

namespace zarn::process {
namespace {

using namespace std::chrono_literals;

TEST(RunCapture, PumpsBothOutputsWhileWritingTheInput) {
  // Each stream alone exceeds a pipe's buffer, and the child prints before it
  // reads: a write-then-read runner would deadlock here.
  std::string input(200000, 'i');
  auto result = run_capture({.argv = {"sh", "-c",
                                      "head -c 1048576 /dev/zero | tr '\\0' o;"
                                      "head -c 1048576 /dev/zero | tr '\\0' e >&2;"
                                      "wc -c"}},
                            {.input = input});
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_TRUE(result->status.success());
  EXPECT_EQ(result->out, std::string(1048576, 'o') + "200000\n");
  EXPECT_EQ(result->err, std::string(1048576, 'e'));
}

TEST(RunCapture, AnInputTheChildNeverReadsIsDropped) {
  // `true` exits at once: our writes meet EPIPE, which must not end this test
  // process with SIGPIPE.
  auto result = run_capture({.argv = {"true"}}, {.input = std::string(4 << 20, 'x')});
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->status.success());
}

TEST(RunCapture, ReportsCodeAndErrorOutput) {
  auto result = run_capture({.argv = {"sh", "-c", "echo out; echo oops >&2; exit 4"}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status.code, 4);
  EXPECT_EQ(result->out, "out\n");
  EXPECT_EQ(result->err, "oops\n");
  EXPECT_FALSE(result->timed_out);
}

TEST(RunCapture, TimeOutKillsTheChildAndItsGroup) {
  struct Row {
    const char* why;
    SpawnOptions options;
  } rows[] = {
      {"a lone child", {.argv = {"sleep", "60"}}},
      {"a grandchild holding the output open",
       {.argv = {"sh", "-c", "sleep 60 & echo $!; wait"}, .grouping = Grouping::NewProcessGroup}},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto started = std::chrono::steady_clock::now();
    auto result = run_capture(row.options, {.timeout = 200ms});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->timed_out);
    EXPECT_EQ(result->status.signal, SIGKILL);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    if (!result->out.empty()) {
      pid_t grandchild = std::stoi(result->out);
      EXPECT_TRUE(testing::eventually([&] {
        char state = testing::process_state(grandchild);
        return state == 0 || state == 'Z';  // reaped by init or waiting for it
      }));
    }
  }
}

TEST(RunCapture, AFailedStartIsAnError) {
  auto result = run_capture({.argv = {"zarn-no-such-program"}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().step, SpawnStep::Lookup);
  EXPECT_EQ(result.error().message(), "program not found: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace zarn::process
