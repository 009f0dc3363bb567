// The per-application folders, resolved once at start. A folder that cannot
// be resolved (no HOME and no XDG variable) is absent.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace zarn {

struct AppPaths {
  std::optional<std::filesystem::path> data_dir;      // $XDG_DATA_HOME/<identifier> or ~/.local/share/<identifier>
  std::optional<std::filesystem::path> log_dir;       // data_dir/logs
  std::optional<std::filesystem::path> resource_dir;  // beside the executable: <exe dir>/../share/zarn or <exe dir>
  std::optional<std::filesystem::path> home_dir;      // $HOME
  std::filesystem::path temp_dir;                     // $TMPDIR or /tmp

  // Resolves from the environment and the running executable.
  static AppPaths resolve(const std::string& identifier);
};

// Absolute path of the running executable (/proc/self/exe), or empty.
std::filesystem::path executable_path();

}  // namespace zarn
