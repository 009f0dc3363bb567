// What the updater plugin's commands ask of the program's self-update. The
// framework only carries the calls (off the main thread) and the progress
// channel; finding, verifying and installing a release is the backend's.
#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "framework/core/Json.hpp"

namespace zarn {

struct UpdaterPluginSettings {
  std::string_view endpoint, pubkey, current_version;
};

class UpdaterBackend {
 public:
  virtual ~UpdaterBackend() = default;
  // Once, when the plugin is registered, from the app's configuration.
  virtual void configure(const UpdaterPluginSettings& settings) = 0;
  // These block (network, disk); the plugin runs them on the blocking pool.
  // check: the offered release's record (with its "rid"), or null.
  virtual std::expected<json, std::string> check() = 0;
  virtual std::expected<void, std::string> download(std::uint64_t rid, const std::function<void(const json&)>& progress) = 0;
  virtual std::expected<void, std::string> install(std::uint64_t rid) = 0;
};

}  // namespace zarn
