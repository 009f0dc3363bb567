/*
 * Reads a pane's location from a call and falls back to the host when wsl.exe is not on the search
 * path.
 */
#include "git/PaneLocation.hpp"

#include <cstdlib>

#include "base/process/Environment.hpp"
#include "framework/dispatch/CommandCall.hpp"

namespace zarn::git {

PaneLocation reachable_location(PaneLocation location, std::string_view search_path) {
  // The search runs for WSL locations only; on a miss the path is kept.
  if (location.wsl() && !process::find_program("wsl.exe", search_path)) {
    location.shell.reset();
    location.distro.reset();
  }
  return location;
}

PaneLocation read_pane_location(const CommandCall& call) {
  PaneLocation location;
  location.path = call.path("path");
  location.shell = call.optional_text("shell");
  location.distro = call.optional_text("distro");
  const char* search_path = std::getenv("PATH");
  // getenv gives null when PATH is unset, and a string_view must not be built from null.
  return reachable_location(std::move(location), search_path ? search_path : process::kDefaultSearchPath);
}

}  // namespace zarn::git
