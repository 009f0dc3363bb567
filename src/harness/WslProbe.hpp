// Which agent CLIs are installed inside WSL, asked through "wsl.exe". On a
// machine without WSL the program is not found and nothing is reported.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zarn::harness {

// The bash script that prints the name of each known agent found in WSL.
std::string wsl_probe_script();

// The found ids: every non-empty line of the output, trimmed.
std::vector<std::string> parse_wsl_probe_output(std::string_view output);

// Runs "wsl.exe" from `search_path` with the probe script. A program that is
// missing or cannot be started gives no ids; its exit status is not looked at.
std::vector<std::string> probe_wsl(std::string_view search_path);

}  // namespace zarn::harness
