// Capture on Wayland desktops. The methods are tried in order, each falling
// through to the next: the GNOME Shell service, the desktop portal (both give
// the whole desktop as one image) and the wlroots screen-copy protocol (one
// image per output).
#pragma once
#include <expected>
#include <memory>
#include <string>

#include "screenshot/DesktopServices.hpp"
#include "screenshot/ScreenSource.hpp"

namespace zarn::screenshot {

std::unique_ptr<ScreenSource> open_wayland_screen(BusCaptureOptions options);

// The wlroots screen-copy method alone; `display` empty: WAYLAND_DISPLAY.
std::expected<std::unique_ptr<ScreenSource>, std::string> open_wlr_screen(const std::string& display = {});

}  // namespace zarn::screenshot
