// The UTC time as the plain log and the diagnostics report write it:
// 2026-12-14T09:05:03Z, whole seconds, no fraction.
#pragma once
#include <chrono>
#include <string>

namespace zarn::diagnostics {

std::string utc_timestamp(std::chrono::system_clock::time_point at);
inline std::string utc_timestamp() { return utc_timestamp(std::chrono::system_clock::now()); }

}  // namespace zarn::diagnostics
