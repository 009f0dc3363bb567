// The folder a pane names, on the host or inside a WSL distribution. Every git
// command and the CMake probe read these three arguments first.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zarn {
class CommandCall;
}

namespace zarn::git {

struct PaneLocation {
  std::string path;
  std::optional<std::string> shell;
  std::optional<std::string> distro;

  // Exactly "wsl": byte for byte, case-sensitive, untrimmed.
  bool wsl() const { return shell && *shell == "wsl"; }
};

// A WSL location stays one only where `search_path` holds wsl.exe. Without
// it, a pane stored with the shell "wsl" runs the local shell in a folder of
// this machine, so its folder is read here: `shell` and `distro` are dropped.
PaneLocation reachable_location(PaneLocation location, std::string_view search_path);

// Reads `path`, `shell`, `distro` in that order (ArgumentError on the first
// missing or ill-typed one), as reachable through our own PATH.
PaneLocation read_pane_location(const CommandCall& call);

}  // namespace zarn::git
