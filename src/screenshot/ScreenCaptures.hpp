// The three capture operations behind the commands, over any ScreenSource,
// so that they read the same on X11 and Wayland.
#pragma once
#include <cstdint>
#include <expected>
#include <string>

#include "screenshot/Capture.hpp"
#include "screenshot/ScreenSource.hpp"

namespace zarn::screenshot {

std::expected<Capture, std::string> capture_full(const AppPaths& paths, ScreenSource& screen);

// (x, y, w, h) in physical pixels of the virtual desktop.
std::expected<Capture, std::string> capture_region(const AppPaths& paths, ScreenSource& screen, std::int32_t x,
                                                   std::int32_t y, std::uint32_t w, std::uint32_t h);

// A crop of the image file at `path`, saved as a new capture.
std::expected<Capture, std::string> crop_capture(const AppPaths& paths, const std::string& path, std::uint32_t x,
                                                 std::uint32_t y, std::uint32_t w, std::uint32_t h);

}  // namespace zarn::screenshot
