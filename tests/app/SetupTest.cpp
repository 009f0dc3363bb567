// The setup hook against real folders: where the log goes, the fatal error
// when its file cannot be opened, and the records it leaves behind.
#include <gtest/gtest.h>
#include <glib.h>

#include <chrono>
#include <cstdlib>

#include "framework/core/Log.hpp"
#include "agent/AgentBridge.hpp"
#include "analytics/Analytics.hpp"
#include "auth/AuthServices.hpp"
#include "extensions/ExtensionState.hpp"
#include "harness/ProcessSnapshotCache.hpp"
#include "log/FileLog.hpp"
#include "log/LineFormat.hpp"
#include "shell/ShellRecords.hpp"
#include "app/Setup.hpp"
#include "support/ProcFs.hpp"

namespace {

using zarn::testing::TempDir;

// Builds the handle that each test hands to setup_app. An empty log_dir means that no log folder
// is known, while temp_dir is set in every case, so a test picks the folder under test just by
// what it passes as the first argument.
zarn::AppHandle app_with_log_dir(std::optional<std::filesystem::path> log_dir, std::filesystem::path temp_dir) {
  zarn::AppPaths paths;
  paths.log_dir = std::move(log_dir);
  paths.temp_dir = std::move(temp_dir);
  return zarn::AppHandle(std::make_shared<zarn::ManualMainThread>(), paths, 1);
}

// Rebuilds the log file's path from the UTC date at the moment of the call, not from anything
// setup_app returns. It must therefore run on the same UTC day as the setup whose file it is meant
// to find, and it uses the logger's own utc_date so that both agree on the format.
std::filesystem::path todays_file(const std::filesystem::path& dir) {
  return dir / ("zarn.log." + zarn::log::utc_date(std::chrono::system_clock::now()));
}

TEST(Setup, UnopenableLogFileFailsStartUpAndInstallsNothing) {
  TempDir tmp;
  // A regular file where a folder must be: creating the log folder fails
  // (even for root) and so does opening the file.
  auto blocker = tmp.write("not-a-folder", "x");
  // The installed backend is shared by the whole process and an earlier test may have left one
  // behind, so the test compares with what was there before instead of expecting null.
  auto before = zarn::log::installed();
  auto app = app_with_log_dir(blocker / "logs", tmp.path());

  auto result = zarn::setup_app(app);

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "initializing rolling file appender failed");
  EXPECT_EQ(zarn::log::installed(), before);
  // A failed start must stop before any record is registered, so the handle's state is still
  // without its metrics.
  EXPECT_EQ(app.state().get<zarn::MetricsState>(), nullptr);
}

// Runs one full start and then checks its effects in two steps: first the text of the log file,
// then the records placed in the app's state. SPDLOG_LEVEL is cleared first because a value from
// the developer's shell would replace the default filter that the debug lines below rely on.
TEST(Setup, OpensTheDailyLogAndRegistersTheShellRecords) {
  ::unsetenv("SPDLOG_LEVEL");
  TempDir tmp;
  auto log_dir = tmp.path() / "data" / "logs";  // missing parents are created
  auto app = app_with_log_dir(log_dir, tmp.path());

  ASSERT_TRUE(zarn::setup_app(app).has_value());

  // These two lines differ in target as well as text: under the default filter zarnholt::pty is
  // kept at debug, while a foreign target needs at least info.
  zarn::log::debug("zarnholt::pty", "kept at debug");
  zarn::log::debug("other", "dropped below info");
  // This goes through GLib and not through zarn::log, so it reaches the file only if setup has
  // routed GLib's messages there. The log domain becomes the target and the warning level becomes
  // WARN.
  g_log("GLib-GIO", G_LOG_LEVEL_WARNING, "a library warning");
  // The file may be read only after the flush has succeeded; before that, records may still be on
  // their way to it.
  ASSERT_TRUE(zarn::log::flush_for_exit(std::chrono::seconds(5)));

  auto text = zarn::testing::read_text(todays_file(log_dir));
  // No GPU library here: the probe says so once, on the program's target.
  EXPECT_NE(text.find(" INFO zarnholt: NVML unavailable, GPU metrics off: "), std::string::npos) << text;
  EXPECT_NE(text.find("DEBUG zarnholt::pty: kept at debug\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("dropped below info"), std::string::npos) << text;
  EXPECT_NE(text.find(" WARN GLib-GIO: a library warning\n"), std::string::npos) << text;

  auto metrics = app.state().get<zarn::MetricsState>();
  ASSERT_NE(metrics, nullptr);
  EXPECT_EQ(metrics->nvml, nullptr);
  EXPECT_GT(metrics->sampler.total_memory_bytes(), 0u);  // first sample taken at creation

  auto media = app.state().get<zarn::MediaState>();
  ASSERT_NE(media, nullptr);
  EXPECT_FALSE(media->sender.has_value());

  auto vr = app.state().get<zarn::VrState>();
  ASSERT_NE(vr, nullptr);
  const auto& status = vr->status;
  // Joining the flags makes one expectation cover them all: a single flag set at start fails it.
  // Nothing has been probed yet, so the optional fields below must be empty too.
  EXPECT_FALSE(status.runtime_installed || status.runtime_running || status.loader_ok || status.headset_live);
  EXPECT_FALSE(status.runtime_name || status.runtime_path || status.system_name || status.last_probe_ms ||
               status.probe_error);
  EXPECT_FALSE(vr->probe_trigger.has_value());

  EXPECT_NE(app.state().get<zarn::harness::ProcessSnapshotCache>(), nullptr);
  auto bridge = app.state().get<zarn::agent::AgentBridge>();
  ASSERT_NE(bridge, nullptr);
  EXPECT_TRUE(bridge->workspaces().empty() && bridge->modes().empty());

  // The program's own records are made here too, not by their first use.
  auto extensions = app.state().get<zarn::extensions::ExtensionState>();
  ASSERT_NE(extensions, nullptr);
  zarn::extensions::ServedFolder folder;
  // A fresh state answers NoMap for whatever name is asked, which sets "no map yet" apart from a
  // failed search in an existing map.
  EXPECT_EQ(extensions->lookup("any", folder), zarn::extensions::ExtensionState::Lookup::NoMap);
  EXPECT_NE(app.state().get<zarn::auth::AuthServices>(), nullptr);
  EXPECT_NE(app.state().get<zarn::analytics::Analytics>(), nullptr);
}

// With no log folder the daily file is placed directly in temp_dir under its usual name, which is
// why todays_file gets tmp.path() with no subfolder.
TEST(Setup, WithoutALogFolderTheTemporaryFolderIsUsed) {
  ::unsetenv("SPDLOG_LEVEL");
  TempDir tmp;
  auto app = app_with_log_dir(std::nullopt, tmp.path());

  ASSERT_TRUE(zarn::setup_app(app).has_value());
  zarn::log::info("zarnholt", "into the temporary folder");
  ASSERT_TRUE(zarn::log::flush_for_exit(std::chrono::seconds(5)));

  EXPECT_NE(zarn::testing::read_text(todays_file(tmp.path())).find("into the temporary folder"), std::string::npos);
}

// Each row runs a complete setup in its own folder within one process, so the second setup must
// send records to its own file even though the first one has already installed a backend.
TEST(Setup, TheFilterComesFromTheEnvironment) {
  struct Row {
    const char* why;
    const char* variable;
    bool other_debug_kept;
  };
  // In the second row "verbose" is no level, and the whole variable is dropped, not just that
  // part. If its "info" were still applied, the debug marker on zarnholt::web would be missing;
  // under the default filter it is kept and only the other target's debug line goes.
  const Row rows[] = {
      {"a valid variable is used", "debug", true},
      {"an invalid one falls back to the default", "info,zarnholt=verbose", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    ::setenv("SPDLOG_LEVEL", row.variable, 1);
    TempDir tmp;
    auto app = app_with_log_dir(tmp.path(), tmp.path());
    // The variable has to be set before this call and can be unset straight after it, because the
    // filter is read during setup. Later log calls no longer look at the environment.
    ASSERT_TRUE(zarn::setup_app(app).has_value());
    ::unsetenv("SPDLOG_LEVEL");

    zarn::log::debug("other", "debug of another target");
    zarn::log::debug("zarnholt::web", "marker");
    ASSERT_TRUE(zarn::log::flush_for_exit(std::chrono::seconds(5)));
    auto text = zarn::testing::read_text(todays_file(tmp.path()));
    EXPECT_NE(text.find("marker"), std::string::npos) << text;
    // Compares "was it found" with the row's flag, so one line checks both the kept and the
    // dropped case.
    EXPECT_EQ(text.find("debug of another target") != std::string::npos, row.other_debug_kept) << text;
  }
}

}  // namespace
