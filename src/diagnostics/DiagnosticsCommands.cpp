// The interface's log line, the health figures, the diagnostics report, the
// build kind, the page's start-up marks and whether web content has a GPU.
// All six run on the main thread inside the dispatcher; none of them fails
// once its arguments were read.
#include "diagnostics/DiagnosticsCommands.hpp"
#include <fmt/format.h>

#include <cmath>
#include <string>

#include "framework/core/Log.hpp"
#include "framework/core/StartupMarks.hpp"
#include "diagnostics/DiagnosticsReport.hpp"
#include "diagnostics/GpuPresence.hpp"
#include "diagnostics/PlainLog.hpp"
#include "diagnostics/ProcessStats.hpp"
#include "diagnostics/UtcTimestamp.hpp"
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {
namespace {

constexpr const char* kFrontendTarget = "zarnholt::frontend";

Reply frontend_log(CommandCall& call) {
  auto level = call.text("level");
  auto message = call.text("message");
  // Exact, case-sensitive: "WARN" is an info event (and "[WARN]" in the file).
  if (level == "error") {
    log::error(kFrontendTarget, "{}", message);
  } else if (level == "warn") {
    log::warn(kFrontendTarget, "{}", message);
  } else {
    log::info(kFrontendTarget, "{}", message);
  }
  auto& file = diagnostics::plain_log();
  file.open_once(diagnostics::frontend_log_path(call.app().paths()));
  file.append(level, message);
  return nullptr;
}

Reply app_diag(CommandCall& call) {
  auto terminals = pty::sessions_argument(call, "state");
  auto stats = diagnostics::process_stats(*terminals);
  // The 32-bit figure written as its own shortest decimal, not as the wider
  // double it widens to (12.3, not 12.300000190734863).
  ordered_json rss =
      std::isfinite(stats.rss_mb) ? ordered_json(std::stod(fmt::format("{}", stats.rss_mb))) : ordered_json(nullptr);
  return ordered_json{{"rss_mb", rss}, {"ptys", stats.ptys}, {"uptime_s", stats.uptime_s}};
}

Reply copy_diagnostics(CommandCall& call) {
  auto terminals = pty::sessions_argument(call, "pty");
  auto stats = diagnostics::process_stats(*terminals);
  return diagnostics::diagnostics_report(stats, diagnostics::utc_timestamp(),
                                         diagnostics::frontend_log_path(call.app().paths()));
}

// The delivered program answers false in every build: true makes the
// interface clear its stored state.
Reply is_debug_build(CommandCall&) { return false; }

// A stage of the page's start (printed only when the environment asks).
Reply startup_mark(CommandCall& call) {
  startup::mark(call.text("stage"));
  return nullptr;
}

// Whether the page's WebGL would run on a GPU (the terminals draw with it
// only then), and the render nodes it went by.
Reply graphics_info(CommandCall&) {
  auto nodes = diagnostics::usable_render_nodes();
  auto listed = ordered_json::array();
  for (const auto& node : nodes) listed.push_back({{"name", node.name}, {"driver", node.driver}});
  return ordered_json{{"gpu", diagnostics::gpu_for_web_content(nodes, diagnostics::process_environment)},
                      {"render_nodes", std::move(listed)}};
}

const CommandSpec kCommands[] = {
    {"frontend_log", CommandMode::Sync, frontend_log},
    {"app_diag", CommandMode::Sync, app_diag},
    {"copy_diagnostics", CommandMode::Sync, copy_diagnostics},
    {"is_debug_build", CommandMode::Sync, is_debug_build},
    {"startup_mark", CommandMode::Sync, startup_mark},
    {"graphics_info", CommandMode::Sync, graphics_info},
};

}  // namespace

CommandGroup diagnostics_commands() { return kCommands; }

}  // namespace zarn
