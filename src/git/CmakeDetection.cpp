/*
 * Answers on the host by asking the file system, and for a WSL pane by starting a probe process
 * and waiting for its exit status.
 */
#include "git/CmakeDetection.hpp"

#include <filesystem>
#include <system_error>

#include "git/GitCommandLine.hpp"
#include "base/process/Process.hpp"

namespace zarn::git {

bool detect_cmake(const PaneLocation& location) {
  if (!location.wsl()) {
    // With an error_code the check returns false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(location.path) / "CMakeLists.txt", error);
  }
  process::SpawnOptions options;
  options.argv = wsl_cmake_probe(location);
  auto child = process::spawn(options);
  if (!child) return false;
  return child->wait().success();
}

}  // namespace zarn::git
