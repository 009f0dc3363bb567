// The application's identity, its one window, its plugin settings and the
// commands the interface may call, fixed at build time. The values come from
// config/*.json (and two build settings for the updater) through a generator
// that writes them as constant data; nothing here is read from disk at run time.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "assets/AssetTable.hpp"

namespace zarn::config {

struct WindowConfig {
  std::string_view label, url, title;
  int width, height, min_width, min_height;
  bool decorations;
  // Read only by web engines that take command-line switches (none on Linux);
  // child web views copy it.
  std::string_view additional_browser_args;
};

struct Icon {
  int width = 0, height = 0;
  std::span<const std::uint8_t> rgba;  // width * height * 4 bytes, row by row
};

// The one capability: the window it applies to and whether it covers only
// pages served from the embedded assets. Remote pages are granted nothing.
struct Capability {
  std::string_view identifier;
  std::string_view window;
  bool local_only = true;
  std::span<const std::string_view> commands;  // sorted "plugin:<plugin>|<command>"
};

struct AppContext {
  std::string_view product_name, version, identifier, description, library_name;
  WindowConfig window;
  std::span<const std::string_view> deep_link_schemes;  // {"zarn"}
  std::string_view updater_endpoint, updater_pubkey;     // build settings; empty = not configured
  Icon icon;
  const zarn::assets::AssetTable* assets;  // the embedded interface

  std::string_view authors;
  std::string_view updater_install_mode;  // "passive" (Windows installers only)
  // No content-security policy is configured.
  std::optional<std::string_view> csp;
  // Kept as data only: no file protocol is ever served.
  std::span<const std::string_view> asset_protocol_scope;
  Capability capability;

  // "plugin:window|minimize" -> true; only the capability's commands are granted.
  bool is_granted(std::string_view ipc_command) const;
};

// Pure; run() calls it on a thread with an 8 MiB stack.
AppContext build_app_context();

}  // namespace zarn::config
