// The options the program answers itself, run as a user runs them: the real
// executable with no display, no Wayland and no session bus, so an answer
// that needed a window or a running instance would fail here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/CommandLine.hpp"
#include "base/process/Process.hpp"
#include "config/AppContext.hpp"

namespace zarn {
namespace {

using namespace std::chrono_literals;

process::Captured run_program(const std::vector<std::string>& args) {
  process::SpawnOptions options;
  options.argv = {ZARN_PROGRAM};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}};
  auto run = process::run_capture(options, {.timeout = 30s});
  if (!run) ADD_FAILURE() << "the program did not start";
  return run ? *run : process::Captured{};
}

std::size_t line_count(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(CommandLine, AnswersWithoutADisplay) {
  const std::string version(config::build_app_context().version);
  struct Row {
    const char* why;
    std::vector<std::string> args;
    int status;
    std::string out;               // exact, or the text it must contain when `out_contains`
    bool out_contains = false;
    std::string err_contains = {};  // stderr is one line holding this, or empty
  } rows[] = {
      {"version", {"--version"}, 0, "zarn " + version + "\n"},
      {"help names the link argument", {"--help"}, 0, "zarn:", true},
      {"help wins over a link", {"zarn://auth/callback?code=1", "--help"}, 0, "Usage: zarn", true},
      {"an unknown option", {"--verbose"}, 2, "", false, "--verbose"},
      {"an unknown short option", {"-x"}, 2, "", false, "-x"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto run = run_program(row.args);
    EXPECT_EQ(run.status.code, row.status);
    if (row.out_contains)
      EXPECT_NE(run.out.find(row.out), std::string::npos) << run.out;
    else
      EXPECT_EQ(run.out, row.out);
    if (row.err_contains.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(line_count(run.err), 1u) << run.err;
      EXPECT_NE(run.err.find(row.err_contains), std::string::npos) << run.err;
    }
  }
}

// What is left for the start-up: no option, a link, and the test-mode
// build's own switch (an ordinary, unknown option in any other build).
TEST(CommandLine, LeavesTheStartToTheProgram) {
  EXPECT_FALSE(answer_command_line({}, "1", ""));
  EXPECT_FALSE(answer_command_line({"zarn://auth/callback?code=1&state=2"}, "1", ""));
  EXPECT_FALSE(answer_command_line({"--automation"}, "1", "--automation"));
  auto release = answer_command_line({"--automation"}, "1", "");
  ASSERT_TRUE(release);
  EXPECT_EQ(release->status, 2);
}

}  // namespace
}  // namespace zarn
