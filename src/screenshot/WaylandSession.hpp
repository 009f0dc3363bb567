// Whether this process runs on a Wayland desktop, where X11 capture would see
// only the compatibility server's own (empty) windows.
#pragma once

namespace zarn::screenshot {

// XDG_SESSION_TYPE exactly "wayland", or WAYLAND_DISPLAY containing
// "wayland" in any case. Null means unset.
bool is_wayland_session(const char* session_type, const char* wayland_display);
bool is_wayland_session();

}  // namespace zarn::screenshot
