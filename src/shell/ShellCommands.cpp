// The application shell's own commands: the machine's load for the status
// bar, the media keys and the VR probe (neither has a sender on Linux, so
// they answer their defaults), and opening links and paths with the
// desktop's handler.
#include <cmath>
#include <cstdlib>

#include "base/process/Environment.hpp"
#include "framework/dispatch/CommandSpec.hpp"
#include "shell/ShellRecords.hpp"
#include "shell/DesktopOpen.hpp"
#include "shell/ShellCommands.hpp"

namespace zarn {
namespace {

// JSON has no form for NaN or infinity, so such a reading becomes null.
ordered_json finite_or_null(float value) { return std::isfinite(value) ? ordered_json(value) : ordered_json(nullptr); }

Reply system_metrics(CommandCall& call) {
  auto metrics = call.state<MetricsState>("state");
  // Held until the function returns, so that another call cannot refresh the sampler between these
  // reads, and calls into the GPU library do not overlap.
  std::lock_guard lock(metrics->mutex);
  metrics->sampler.refresh();
  float cpu = metrics->sampler.cpu_usage();
  auto total = metrics->sampler.total_memory_bytes();
  auto available = metrics->sampler.available_memory_bytes();
  // The minimum keeps the difference from going below zero: a total of 16 with 20 available gives
  // 0 percent, while 4 available gives 75. A total of 0 is answered as 0 rather than divided by.
  float ram = total == 0 ? 0.0f : static_cast<float>(static_cast<double>(total - std::min(available, total)) / static_cast<double>(total) * 100.0);
  ordered_json gpu = nullptr;
  if (metrics->nvml)
    if (auto percent = metrics->nvml->gpu_utilization()) gpu = *percent;
  return ordered_json{{"cpu", finite_or_null(cpu)}, {"ram", finite_or_null(ram)}, {"gpu", gpu}};
}

// The lock is held while the sender runs, so sends go one at a time. A sender must not call back
// into this function for the same state, since the mutex is not recursive.
void media_send(MediaState& media, MediaCommand command) {
  std::lock_guard lock(media.mutex);
  if (media.sender) (void)(*media.sender)(command);  // a receiver that went away is no error
}

// The command is a template parameter so that each instantiation is a plain function taking only
// the call, which lets one body serve three rows of the command table.
template <MediaCommand Command>
Reply media(CommandCall& call) {
  media_send(*call.state<MediaState>("state"), Command);
  return nullptr;
}

template <class T>
ordered_json optional_json(const std::optional<T>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

Reply vr_status(CommandCall& call) {
  auto vr = call.state<VrState>("state");
  VrStatus status;
  {
    // Only the copy is made under the lock; the JSON is built from it afterwards, so the fields
    // come from one moment without holding up a writer.
    std::lock_guard lock(vr->status_mutex);
    status = vr->status;
  }
  return ordered_json{{"runtime_installed", status.runtime_installed},
              {"runtime_name", optional_json(status.runtime_name)},
              {"runtime_path", optional_json(status.runtime_path)},
              {"runtime_running", status.runtime_running},
              {"loader_ok", status.loader_ok},
              {"headset_live", status.headset_live},
              {"system_name", optional_json(status.system_name)},
              {"last_probe_ms", optional_json(status.last_probe_ms)},
              {"probe_error", optional_json(status.probe_error)}};
}

// Uses its own mutex, so a slow trigger does not block vr_status, which takes only status_mutex.
// The reply is null whether or not a trigger is installed, and the trigger's result is dropped.
Reply vr_refresh(CommandCall& call) {
  auto vr = call.state<VrState>("state");
  std::lock_guard lock(vr->trigger_mutex);
  if (vr->probe_trigger) (void)(*vr->probe_trigger)();
  return nullptr;
}

Reply answer(std::expected<void, std::string> opened) {
  if (!opened) return std::unexpected(opened.error());
  return nullptr;
}

Reply open_external(CommandCall& call) { return answer(shell::open_external(call.text("url"), shell::gio_opener())); }

Reply open_path(CommandCall& call) {
  auto path = call.path("path");
  auto shell_name = call.optional_text("shell");
  auto distro = call.optional_text("distro");
  // These views borrow from shell_name and distro, which must stay alive until the call below
  // returns. An absent argument stays nullopt instead of becoming an empty name.
  std::optional<std::string_view> shell_view, distro_view;
  if (shell_name) shell_view = *shell_name;
  if (distro) distro_view = *distro;
  const char* search_path = std::getenv("PATH");
  // getenv returns null when PATH is unset, and a string_view must not be built from null, so the
  // default search path stands in.
  return answer(shell::open_path(path, shell_view, distro_view, search_path ? search_path : process::kDefaultSearchPath,
                                 shell::gio_opener()));
}

const CommandSpec kShellCommands[] = {
    {"system_metrics", CommandMode::Async, system_metrics},
    {"media_play_pause", CommandMode::Sync, media<MediaCommand::PlayPause>},
    {"media_next", CommandMode::Sync, media<MediaCommand::Next>},
    {"media_prev", CommandMode::Sync, media<MediaCommand::Previous>},
    {"vr_status", CommandMode::Sync, vr_status},
    {"vr_refresh", CommandMode::Sync, vr_refresh},
    {"open_external", CommandMode::Sync, open_external},
    {"open_path", CommandMode::Sync, open_path},
};

}  // namespace

CommandGroup shell_commands() { return kShellCommands; }

}  // namespace zarn
