// Whole-desktop screenshots through the session bus, for Wayland desktops:
// the GNOME Shell service (which current GNOME grants only to its own tools,
// so it usually answers "access denied") and the desktop portal. Each call
// opens a private bus connection on the calling thread, so concurrent
// captures never share a main context.
#pragma once
#include <expected>
#include <filesystem>
#include <string>

#include "screenshot/RgbaImage.hpp"

namespace zarn::screenshot {

struct BusCaptureOptions {
  std::string bus_address;           // empty: the session bus
  std::filesystem::path temp_dir;    // where the shell service writes its file
  int portal_timeout_ms = 120000;    // the portal may ask the user first
};

std::expected<RgbaImage, std::string> capture_with_gnome_shell(const BusCaptureOptions& options);
std::expected<RgbaImage, std::string> capture_with_portal(const BusCaptureOptions& options);

}  // namespace zarn::screenshot
