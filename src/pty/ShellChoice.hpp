// Which program a terminal starts for the interface's shell name, and the
// environment it starts with.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/process/Environment.hpp"

namespace zarn::pty {

// What the choice looks at in our own environment.
struct ShellSurroundings {
  std::optional<std::string> shell_variable;  // $SHELL
  std::string search_path;                    // our $PATH, for "pwsh"
  static ShellSurroundings current();
};

// The program for `shell` (compared exactly): "sh", "bash", "zsh", "fish" by
// name; "pwsh" when found on our PATH, else as "cmd"; "local", "cmd", "wsl",
// "powershell": $SHELL when set, valid UTF-8 and not blank (used untrimmed),
// else "bash". None for any other name. "local" is what the interface stores
// for the user's own shell; the other three are kept for records that name a
// Windows shell, which runs the user's shell here.
std::optional<std::string> choose_shell_program(std::string_view shell, const ShellSurroundings& surroundings);

// What the interface names the shells after: the program name of the user's
// own shell ("zsh" for $SHELL=/usr/bin/zsh) and whether a real pwsh is on
// our PATH.
struct LocalShells {
  std::string local;
  bool pwsh = false;
};
LocalShells local_shells(const ShellSurroundings& surroundings);

// The changes over our environment: TERM, COLORTERM, then the caller's
// entries on top.
std::vector<process::EnvChange> shell_environment(const std::optional<std::map<std::string, std::string>>& extra);

}  // namespace zarn::pty
