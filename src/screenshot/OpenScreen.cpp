// Picks the capture layer for the desktop this process runs on.
#include "screenshot/ScreenSource.hpp"
#include "screenshot/WaylandScreen.hpp"
#include "screenshot/WaylandSession.hpp"
#include "screenshot/X11Screen.hpp"

namespace zarn::screenshot {

std::expected<std::unique_ptr<ScreenSource>, std::string> open_screen() {
  if (is_wayland_session()) return open_wayland_screen(BusCaptureOptions{});
  return open_x11_screen();
}

}  // namespace zarn::screenshot
