/*
 * Decides from two environment values whether the desktop is Wayland; the overload without
 * arguments only fetches them and passes them on.
 */
#include "screenshot/WaylandSession.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zarn::screenshot {

bool is_wayland_session(const char* session_type, const char* wayland_display) {
  if (session_type && std::string_view(session_type) == "wayland") return true;
  if (!wayland_display) return false;
  std::string lowered(wayland_display);
  // The lambda takes unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered.find("wayland") != std::string::npos;
}

bool is_wayland_session() { return is_wayland_session(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY")); }

}  // namespace zarn::screenshot
