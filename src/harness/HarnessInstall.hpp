// Installs a known agent CLI globally with npm, for the settings screen. The
// answer is one line of text either way: "Installed <package>." or why not.
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::harness {

// Where the npm-missing text sends the user.
inline constexpr std::string_view kNodeJsSite = "https://nodejs.org";

// The npm package of an installable agent id; none for any other id.
std::optional<std::string_view> install_package(std::string_view id);

// Runs "npm install -g <package>" (npm found on `search_path`), reading its
// output and error output at once, so no amount of either can stall it.
std::expected<std::string, std::string> install_harness(std::string_view id, std::string_view search_path);

// The last line of `error_output` that is not blank, its line end removed,
// or "unknown error".
std::string last_error_line(std::string_view error_output);

}  // namespace zarn::harness
