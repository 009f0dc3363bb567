// The install id that tags usage events: a random version-4 UUID kept in the
// file "telemetry-id", so that events of one installation can be counted
// together without naming the user.
#pragma once
#include <filesystem>
#include <string>

namespace zarn::analytics {

inline constexpr const char* kInstallIdFile = "telemetry-id";

// Reads the id from `dir`/"telemetry-id" (white space trimmed); a missing,
// unreadable or blank file gets a new id, written without a line break.
// Write failures are ignored: the new id still serves this process.
std::string read_or_make_install_id(const std::filesystem::path& dir);

}  // namespace zarn::analytics
