/*
 * Opens the GPU library with dlopen, resolves four entry points into a table of function pointers
 * and reads GPU utilisation through it. load builds an object only after every symbol is found and
 * init has returned 0, so the destructor can call shutdown without a check.
 */
#include "shell/NvmlLibrary.hpp"

#include <dlfcn.h>

#include <fmt/format.h>

namespace zarn {

namespace {
// The library's C ABI: results are ints (0 = success), the device is an
// opaque pointer, utilisation is two unsigned percentages.
using NvmlReturn = int;
using NvmlDevice = void*;
struct NvmlUtilization {
  unsigned int gpu;
  unsigned int memory;
};
}  // namespace

// load fills this by position, so the order must match its list. init and shutdown share a type,
// and swapping them would still compile.
struct NvmlLibrary::Api {
  NvmlReturn (*init)();
  NvmlReturn (*device_by_index)(unsigned int, NvmlDevice*);
  NvmlReturn (*utilization)(NvmlDevice, NvmlUtilization*);
  NvmlReturn (*shutdown)();
};

namespace {

template <class Fn>
std::expected<Fn, std::string> symbol(void* handle, const char* name) {
  dlerror();
  void* address = dlsym(handle, name);
  if (!address) return std::unexpected(fmt::format("missing symbol {}", name));
  return reinterpret_cast<Fn>(address);
}

}  // namespace

std::expected<std::unique_ptr<NvmlLibrary>, std::string> NvmlLibrary::load(std::span<const std::string_view> names) {
  void* handle = nullptr;
  std::string failures;
  for (auto name : names) {
    // The string copy supplies the terminating null that a string_view does not promise. RTLD_NOW
    // makes unresolved functions fail here rather than at a later call.
    handle = dlopen(std::string(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) break;
    const char* why = dlerror();
    if (!failures.empty()) failures += "; ";
    failures += why ? why : fmt::format("{}: cannot be loaded", name);
  }
  if (!handle) return std::unexpected(failures.empty() ? std::string("no library name given") : failures);

  auto api = std::make_unique<Api>();
  // Once a handle is open, each failing exit goes through here so that the library is unloaded.
  auto fail = [&](std::string text) -> std::unexpected<std::string> {
    dlclose(handle);
    return std::unexpected(std::move(text));
  };
  auto init = symbol<decltype(Api::init)>(handle, "nvmlInit_v2");
  if (!init) return fail(init.error());
  auto device = symbol<decltype(Api::device_by_index)>(handle, "nvmlDeviceGetHandleByIndex_v2");
  if (!device) return fail(device.error());
  auto utilization = symbol<decltype(Api::utilization)>(handle, "nvmlDeviceGetUtilizationRates");
  if (!utilization) return fail(utilization.error());
  auto shutdown = symbol<decltype(Api::shutdown)>(handle, "nvmlShutdown");
  if (!shutdown) return fail(shutdown.error());
  *api = {*init, *device, *utilization, *shutdown};

  if (NvmlReturn code = api->init(); code != 0) return fail(fmt::format("nvmlInit_v2 failed with code {}", code));
  return std::unique_ptr<NvmlLibrary>(new NvmlLibrary(handle, std::move(api)));
}

NvmlLibrary::NvmlLibrary(void* handle, std::unique_ptr<Api> api) : handle_(handle), api_(std::move(api)) {}

NvmlLibrary::~NvmlLibrary() {
  // shutdown is code inside the library, so it must run before dlclose can unmap it.
  api_->shutdown();
  dlclose(handle_);
}

std::optional<unsigned> NvmlLibrary::gpu_utilization() const {
  NvmlDevice device = nullptr;
  if (api_->device_by_index(0, &device) != 0) return std::nullopt;
  NvmlUtilization rates{};
  if (api_->utilization(device, &rates) != 0) return std::nullopt;
  return rates.gpu;
}

}  // namespace zarn
