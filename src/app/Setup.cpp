#include "app/Setup.hpp"

#include <chrono>
#include <memory>
#include <system_error>

#include "agent/AgentBridge.hpp"
#include "analytics/Analytics.hpp"
#include "auth/AuthServices.hpp"
#include "auth/AuthState.hpp"
#include "auth/DeepLinkListener.hpp"
#include "debugger/DebugSessions.hpp"
#include "extensions/ExtensionState.hpp"
#include "framework/core/Log.hpp"
#include "harness/ProcessSnapshotCache.hpp"
#include "log/DailyFileSink.hpp"
#include "log/FileLog.hpp"
#include "log/GlibForwarding.hpp"
#include "log/LevelFilter.hpp"
#include "log/LogWriter.hpp"
#include "shell/ShellRecords.hpp"
#include "shell/NvmlLibrary.hpp"
#include "pty/PtySessions.hpp"

namespace zarn {

std::filesystem::path log_directory(const AppPaths& paths) { return paths.log_dir ? *paths.log_dir : paths.temp_dir; }

// The steps run in this order on purpose: logging first so every later step
// can log, and the records in the order their owners expect.
std::expected<void, std::string> setup_app(AppHandle& app) {
  // Log folder; a failure to create it shows up when the file is opened.
  auto dir = log_directory(app.paths());
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);

  // Daily file.
  auto sink = log::DailyFileSink::open(dir, std::chrono::system_clock::now());
  if (!sink) return std::unexpected(std::string(kLogFileOpenFailed));

  // Lossy queue and its writer thread. The writer lives as long as the
  // installed backend, that is for the rest of the process.
  auto writer = std::make_unique<log::LogWriter>(std::move(*sink));

  // Filter from the environment.
  auto filter = log::LevelFilter::from_environment();

  // Install as the process-wide log, libraries' records included.
  log::install(std::make_shared<log::FileLog>(std::move(filter), std::move(writer)));
  log::forward_glib_logs();
  if (!app.paths().data_dir)
    log::warn("zarnholt", "no HOME and no XDG_DATA_HOME: nothing will be kept after the program ends");

  manage_records(app);
  return {};
}

// Managed records, in registration order; commands and the exit path find
// them by type.
void manage_records(AppHandle& app) {
  // 1. PtySessions: terminal sessions, empty.
  app.state().manage(std::make_shared<pty::PtySessions>());
  // 2. AgentBridge: no workspace snapshot yet.
  app.state().manage(std::make_shared<agent::AgentBridge>());

  // GPU library probe; the metrics record carries the library when it loaded.
  std::unique_ptr<NvmlLibrary> nvml;
  if (auto loaded = NvmlLibrary::load()) nvml = std::move(*loaded);
  else log::info("zarnholt", "NVML unavailable, GPU metrics off: {}", loaded.error());

  // 3. MetricsState: takes its first CPU sample now.
  app.state().manage(std::make_shared<MetricsState>(std::move(nvml)));
  // 4. ProcessSnapshotCache: no snapshot yet.
  app.state().manage(std::make_shared<harness::ProcessSnapshotCache>());
  // 5. AuthState: no pending sign-in.
  app.state().manage(std::make_shared<auth::AuthState>());
  // 6. DebugSessions: debug sessions, empty.
  app.state().manage(std::make_shared<debugger::DebugSessions>());

  // Deep links: the sign-in completion subscribes to "deep-link://new-url"
  // (a JSON array of URL texts) here, through app.events().listen.
  app.events().listen("deep-link://new-url", [&app](const json& urls) { auth::handle_deep_links(app, urls); });

  // 7. MediaState: no sender, ever, on this platform.
  app.state().manage(std::make_shared<MediaState>());
  // 8. VrState: default status, no probe trigger.
  app.state().manage(std::make_shared<VrState>());

  // The records of the program's own additions, each made once here rather
  // than by whichever call needs it first.
  // 9. ExtensionState: no listing yet, no install running.
  app.state().manage(std::make_shared<extensions::ExtensionState>());
  // 10. AuthServices: the build's sign-in server, the keyring, getrandom and
  // the desktop opener.
  app.state().manage(std::make_shared<auth::AuthServices>(auth::default_auth_services()));
  // 11. Analytics: the build's settings; ids and client are made at the first event.
  app.state().manage(std::make_shared<analytics::Analytics>(analytics::build_analytics_settings(app.paths())));
}

}  // namespace zarn
