// Start-up marks for the cold-start benchmark. With ZARN_STARTUP_MARKS=1 in
// the environment the program prints one line per stage of its start to
// stderr, "zarn-startup <stage> <ms since the epoch>", on the wall clock the
// benchmark reads just before it starts the program. Without the variable
// nothing is printed. Only the stages named here are printed, so the page
// can name a stage but never put text of its own on the program's stderr.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarn::startup {

inline constexpr std::string_view kMarksVariable = "ZARN_STARTUP_MARKS";

// The line for `stage` at `epoch_ms`, or nothing when `setting` (the
// variable's value, null when unset) is not "1" or the stage is unknown.
std::optional<std::string> mark_line(const char* setting, std::string_view stage, double epoch_ms);

// Prints the line for `stage` now, when the environment asks for marks.
void mark(std::string_view stage);

}  // namespace zarn::startup
