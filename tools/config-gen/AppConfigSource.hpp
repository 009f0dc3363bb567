// The application's configuration as the generator reads it from
// config/app.json and config/capabilities/*.json, checked before any code is
// written: a wrong type or a missing key stops the build with its name.
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Json.hpp"

namespace zarn::configgen {

struct WindowSource {
  std::string label, url, title;
  int width = 0, height = 0, min_width = 0, min_height = 0;
  bool decorations = true;
  std::string additional_browser_args;
};

struct CapabilitySource {
  std::string identifier;
  std::string window;
  bool local = true;
  std::vector<std::string> commands;  // "plugin:<plugin>|<command>", sorted, no repeats
};

struct AppConfigSource {
  std::string product_name, version, identifier, description, library_name, authors;
  WindowSource window;
  std::optional<std::string> csp;
  std::vector<std::string> asset_protocol_scope;
  std::vector<std::string> deep_link_schemes;
  std::string updater_install_mode;
  CapabilitySource capability;
};

std::expected<AppConfigSource, std::string> read_app_config(const json& app, const json& capability);

}  // namespace zarn::configgen
