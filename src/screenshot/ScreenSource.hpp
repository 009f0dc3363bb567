// What capturing needs of a desktop: its monitors in a stable order, where
// each sits on the virtual desktop in physical pixels, which is primary, and
// the pixels of one of them. X11 and the Wayland methods each provide it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screenshot/RgbaImage.hpp"

namespace zarn::screenshot {

// Each value may be unreadable on some desktops.
struct Monitor {
  std::optional<std::int32_t> x, y;
  std::optional<std::uint32_t> width, height;
  std::optional<bool> primary;
};

class ScreenSource {
 public:
  virtual ~ScreenSource() = default;
  virtual std::expected<std::vector<Monitor>, std::string> monitors() = 0;
  // `index` is a position in the list monitors() returned.
  virtual std::expected<RgbaImage, std::string> capture(std::size_t index) = 0;
};

// The first monitor whose primary flag reads true, else the first; the list
// must not be empty.
std::size_t choose_monitor(const std::vector<Monitor>& monitors);

// The first monitor containing the point (unreadable values count as 0),
// else choose_monitor.
std::size_t monitor_at(const std::vector<Monitor>& monitors, std::int32_t x, std::int32_t y);

// The desktop this process runs on: Wayland methods or X11.
std::expected<std::unique_ptr<ScreenSource>, std::string> open_screen();

}  // namespace zarn::screenshot
