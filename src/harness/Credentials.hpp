// Whether an agent has signed in, judged by its credential file alone: the
// file is only looked at (existence, type, size), never read.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::harness {

// USERPROFILE when set, else HOME; none when neither is set.
std::optional<std::filesystem::path> credentials_home(const std::optional<std::string>& userprofile,
                                                      const std::optional<std::string>& home);

// True only when the agent has a credential file under `home` and it is a
// regular file (links followed) larger than 0 bytes; any failure is false.
bool has_credentials(std::string_view id, const std::optional<std::filesystem::path>& home);

}  // namespace zarn::harness
