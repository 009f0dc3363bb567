// Monitors and pixels of an X11 display: RandR monitors (falling back to
// active CRTCs, then the whole root window) and pixels through GetImage.
// Shared memory was measured slower here for one-off captures: a fresh
// segment's page faults on both sides cost more than the socket copy.
#pragma once
#include <expected>
#include <memory>
#include <string>

#include "screenshot/ScreenSource.hpp"

namespace zarn::screenshot {

// `display` empty: the DISPLAY variable.
std::expected<std::unique_ptr<ScreenSource>, std::string> open_x11_screen(const std::string& display = {});

}  // namespace zarn::screenshot
