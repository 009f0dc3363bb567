// NVIDIA's management library, loaded at run time: it is not part of the
// distribution and most machines have no NVIDIA GPU, so the program must start
// and run without it. Only the four calls that GPU utilisation needs are used.
#pragma once
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarn {

// Most systems ship only the versioned name; the bare name is the
// development link some installs add.
inline constexpr std::string_view kNvmlLibraryNames[] = {"libnvidia-ml.so.1", "libnvidia-ml.so"};

class NvmlLibrary {
 public:
  // Tries each name (or path) in order; the error text says why none served:
  // the loader's message, a missing symbol, or an initialisation refused.
  static std::expected<std::unique_ptr<NvmlLibrary>, std::string> load(
      std::span<const std::string_view> names = kNvmlLibraryNames);
  ~NvmlLibrary();  // shuts the library down and unloads it
  NvmlLibrary(const NvmlLibrary&) = delete;
  NvmlLibrary& operator=(const NvmlLibrary&) = delete;

  // Utilisation percent of the first GPU; nullopt when there is no device 0
  // or a call fails. Not thread-safe: MetricsState's mutex serialises callers.
  std::optional<unsigned> gpu_utilization() const;

 private:
  struct Api;
  NvmlLibrary(void* handle, std::unique_ptr<Api> api);
  void* handle_;
  std::unique_ptr<Api> api_;
};

}  // namespace zarn
