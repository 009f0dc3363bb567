// The four diagnostics commands through the dispatcher: the events and the
// plain file line of frontend_log, the figures of app_diag and the report.
#include <gtest/gtest.h>

#include <regex>

#include "framework/core/Log.hpp"
#include "pty/PtySessions.hpp"
#include "support/CallHarness.hpp"
#include "support/CapturedLog.hpp"
#include "support/ProcFs.hpp"
#include "diagnostics/DiagnosticsCommands.hpp"

namespace zarn {
namespace {

using testing::TempDir;

class Diagnostics : public ::testing::Test {
 protected:
  // The body runs after every member is built, so terminals is set by the time it is managed,
  // although it is declared after harness.
  Diagnostics() : harness(paths()) { harness.app().state().manage(terminals); }
  AppPaths paths() {
    AppPaths p;
    p.data_dir = dir.path() / "data";
    p.log_dir = dir.path() / "data/logs";
    return p;
  }
  testing::Answer call(const std::string& name, json args = json::object()) { return *harness.call(table, name, args); }

  // This must stay ahead of harness: members are built in order of declaration, and harness is
  // built from paths(), which reads dir.
  TempDir dir;
  testing::CallHarness harness;
  std::shared_ptr<pty::PtySessions> terminals = std::make_shared<pty::PtySessions>();
  CommandTable table{{diagnostics_commands()}};
};

// The only test in this program that writes through frontend_log: the plain
// file is opened once per process, here.
TEST_F(Diagnostics, FrontendLogEmitsTheChosenLevelAndWritesTheFileLine) {
  // This report has to come before the first frontend_log call, which creates the file.
  auto fresh = call("copy_diagnostics").value.get<std::string>();
  EXPECT_TRUE(fresh.ends_with("--- log tail ---\n(no log file yet)\n")) << "before any line, on a fresh machine";

  auto recording = std::make_shared<testing::CapturedLog>();
  log::install(recording);
  // The event's level and the file's level follow different rules. Only the exact lower-case names
  // choose Error or Warn here, so "WARN" is logged as Info, while the file shows the caller's text
  // in upper case: "debug" becomes [DEBUG] there and Info in the event.
  struct Row {
    const char* level;
    log::Level chosen;
    const char* in_file;
  } rows[] = {
      {"error", log::Level::Error, "[ERROR]"}, {"warn", log::Level::Warn, "[WARN]"},
      {"WARN", log::Level::Info, "[WARN]"},    {"debug", log::Level::Info, "[DEBUG]"},
      {"", log::Level::Info, "[]"},
  };
  std::string expected_file;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.level);
    auto message = std::string("from ") + row.level;
    auto answer = call("frontend_log", {{"level", row.level}, {"message", message}});
    EXPECT_TRUE(answer.ok);
    EXPECT_TRUE(answer.value.is_null());
    auto lines = recording->lines();
    // back() on an empty list is undefined, so the test stops here if nothing was recorded.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, row.chosen);
    EXPECT_EQ(lines.back().target, "zarnholt::frontend");
    EXPECT_EQ(lines.back().message, message);
    expected_file += std::string(" ") + row.in_file + " " + message + "\n";
  }
  // The recorder is taken out again before the remaining calls, so it does not stay installed for
  // later tests.
  log::install(nullptr);
  // Timestamps are cut out before the comparison, which leaves each expected line starting with
  // the blank that follows the stamp.
  std::regex stamp("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z");
  auto file = testing::read_text(dir.path() / "data/logs/zarn.log");
  EXPECT_EQ(std::regex_replace(file, stamp, ""), expected_file);

  auto report = call("copy_diagnostics").value.get<std::string>();
  // The few lines written here fit within the 8192 bytes a report's tail may hold, so the whole
  // file, stamps included, must close the report.
  EXPECT_TRUE(report.ends_with("--- log tail ---\n" + file)) << report;
  EXPECT_EQ(call("frontend_log", {{"level", "info"}}).error(),
            "invalid args `message` for command `frontend_log`: command frontend_log missing required key message");
}

TEST_F(Diagnostics, AppDiagReportsTheFigures) {
  auto answer = call("app_diag");
  ASSERT_TRUE(answer.ok) << answer.error();
  // Resident memory varies by machine, so only a floor is checked; it rules out zero and a figure
  // in the wrong unit that comes out far too small.
  EXPECT_GT(answer.value["rss_mb"].get<double>(), 0.5);
  EXPECT_EQ(answer.value["ptys"], 0);
  EXPECT_TRUE(answer.value["uptime_s"].is_number_unsigned());

  auto id = terminals->spawn({.shell = "sh"}, nullptr);
  ASSERT_TRUE(id);
  EXPECT_EQ(call("app_diag").value["ptys"], 1);
  auto report = call("copy_diagnostics").value.get<std::string>();
  // The figures that vary are matched by shape, while ptys=1 is literal because one terminal is
  // open. The pattern stops at the heading of the tail and leaves open what follows it.
  EXPECT_TRUE(std::regex_search(report, std::regex("^Zarn 1\\.0\\.0\nOS:       linux [a-z0-9_]+\n"
                                                   "Process:  rss=[0-9]+MB ptys=1 uptime=[0-9]+s\n"
                                                   "Time:     [0-9-]+T[0-9:]+Z\n--- log tail ---\n")))
      << report;
  // The pid is read while the session is still open, since the record may be gone after the kill.
  pid_t shell = terminals->find(*id)->child.pid();
  terminals->kill(*id);
  EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(shell); }));
  // Waiting for the threads keeps them from running on into the next test.
  EXPECT_TRUE(terminals->wait_for_threads(std::chrono::seconds(10)));
}

TEST_F(Diagnostics, IsDebugBuildAnswersFalse) { EXPECT_EQ(call("is_debug_build").value, false); }

// Without the benchmark's variable a start-up mark is answered and prints nothing.
TEST_F(Diagnostics, StartupMarkIsSilentUnlessAsked) {
  ::testing::internal::CaptureStderr();
  auto answer = call("startup_mark", {{"stage", "main-view-painted"}});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(answer.ok);
  EXPECT_TRUE(answer.value.is_null());
}

// This is a plain TEST because the fixture's constructor manages the terminals, and their absence
// is the case under test.
TEST(DiagnosticsState, MissingTerminalRecordIsRefused) {
  testing::CallHarness harness;
  CommandTable table{{diagnostics_commands()}};
  auto answer = *harness.call(table, "copy_diagnostics");
  EXPECT_EQ(answer.error(),
            "state not managed for field `pty` on command `copy_diagnostics`. You must call `.manage()` before "
            "using this command");
}

}  // namespace
}  // namespace zarn
