// The folder a pane names, on the host or inside a WSL distribution. Every git
// command and the CMake probe read these three arguments first.
#pragma once
#include <optional>
#include <string>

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

// Reads `path`, `shell`, `distro` in that order (ArgumentError on the first
// missing or ill-typed one).
PaneLocation read_pane_location(const CommandCall& call);

}  // namespace zarn::git
