#include "framework/core/StartupMarks.hpp"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zarn::startup {

namespace {

// In the order a start passes them: the program's entry, the window on the
// screen, the interface's load asked for, then the page's own stages, the
// last of them its prefetch of the first-opened screens done.
constexpr std::array<std::string_view, 8> kStages = {
    "main",        "window-shown",     "load-started",      "page-entry",
    "page-render", "main-view-commit", "main-view-painted", "screens-prefetched",
};

bool known(std::string_view stage) {
  for (auto s : kStages)
    if (s == stage) return true;
  return false;
}

}  // namespace

std::optional<std::string> mark_line(const char* setting, std::string_view stage, double epoch_ms) {
  if (!setting || std::strcmp(setting, "1") != 0 || !known(stage)) return std::nullopt;
  return fmt::format("zarn-startup {} {:.3f}\n", stage, epoch_ms);
}

void mark(std::string_view stage) {
  // Read once: the environment does not change under a running program.
  static const char* const setting = std::getenv(std::string(kMarksVariable).c_str());
  if (!setting) return;
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto line = mark_line(setting, stage, std::chrono::duration<double, std::milli>(now).count());
  if (!line) return;
  std::fputs(line->c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace zarn::startup
