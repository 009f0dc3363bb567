#include "git/PaneLocation.hpp"

#include "framework/dispatch/CommandCall.hpp"

namespace zarn::git {

PaneLocation read_pane_location(const CommandCall& call) {
  PaneLocation location;
  location.path = call.text("path");
  location.shell = call.optional_text("shell");
  location.distro = call.optional_text("distro");
  return location;
}

}  // namespace zarn::git
