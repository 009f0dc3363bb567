/*
 * Builds the application's folders from environment variables and the location of the running
 * program. The data and log folders depend on the home folder only when XDG_DATA_HOME gives no
 * usable path.
 */
#include "framework/core/AppPaths.hpp"

#include <cstdlib>
#include <system_error>

namespace zarn {

namespace fs = std::filesystem;

static std::optional<fs::path> env_path(const char* name) {
  const char* v = std::getenv(name);
  // Unset, empty and relative values all count as absent, so no folder depends on the current
  // directory.
  if (!v || !*v) return std::nullopt;
  fs::path p(v);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

fs::path executable_path() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

AppPaths AppPaths::resolve(const std::string& identifier) {
  AppPaths paths;
  paths.home_dir = env_path("HOME");
  auto data_home = env_path("XDG_DATA_HOME");
  if (!data_home && paths.home_dir) data_home = *paths.home_dir / ".local" / "share";
  if (data_home) {
    paths.data_dir = *data_home / identifier;
    paths.log_dir = *paths.data_dir / "logs";
  }
  auto exe = executable_path();
  if (!exe.empty()) {
    auto dir = exe.parent_path();
    std::error_code ec;
    // For /usr/bin/app this tries /usr/share/zarn; without that folder, /usr/bin itself is used.
    auto installed = dir.parent_path() / "share" / "zarn";
    paths.resource_dir = fs::is_directory(installed, ec) ? installed : dir;
  }
  paths.temp_dir = env_path("TMPDIR").value_or(fs::path("/tmp"));
  return paths;
}

}  // namespace zarn
