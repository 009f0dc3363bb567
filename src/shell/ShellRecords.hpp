// The managed records that the application shell itself owns. The setup hook
// creates each one once; commands look them up by type. Every record guards
// its data with its own mutex.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/CpuMemorySampler.hpp"
#include "shell/NvmlLibrary.hpp"

namespace zarn {

// CPU, memory and GPU load for the status bar; one mutex guards the sampler
// and the GPU library together.
struct MetricsState {
  explicit MetricsState(std::unique_ptr<NvmlLibrary> gpu_library) : nvml(std::move(gpu_library)) {}

  std::mutex mutex;
  CpuMemorySampler sampler;           // took its first sample at creation
  std::unique_ptr<NvmlLibrary> nvml;  // null when the GPU library is unavailable
};

enum class MediaCommand : std::uint8_t { PlayPause = 0, Next = 1, Previous = 2 };

// The sending end of a media-key channel; false when the receiver is gone.
using MediaSender = std::function<bool(MediaCommand)>;

// Nothing on Linux receives media commands, so the sender stays empty for the
// life of the process.
struct MediaState {
  std::mutex mutex;
  std::optional<MediaSender> sender;
};

struct VrStatus {
  bool runtime_installed = false;
  std::optional<std::string> runtime_name;
  std::optional<std::string> runtime_path;
  bool runtime_running = false;
  bool loader_ok = false;
  bool headset_live = false;
  std::optional<std::string> system_name;
  std::optional<std::uint64_t> last_probe_ms;
  std::optional<std::string> probe_error;
};

// Asks a VR probe to run again; false when the probe is gone.
using VrProbeTrigger = std::function<bool()>;

// No VR probe exists on Linux: the status keeps its defaults and no trigger
// is installed.
struct VrState {
  std::mutex status_mutex;
  VrStatus status;
  std::mutex trigger_mutex;
  std::optional<VrProbeTrigger> probe_trigger;
};

}  // namespace zarn
