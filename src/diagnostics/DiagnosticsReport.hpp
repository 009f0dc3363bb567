// The plain-text report the settings screen copies: version, system, the
// process figures, the time and the tail of "zarn.log".
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "diagnostics/ProcessStats.hpp"

namespace zarn::diagnostics {

inline constexpr std::size_t kLogTailBytes = 8192;

// The last `bytes` of the file (all of it when shorter), decoded lossily;
// none when it cannot be read. Only the tail is read, however long the file.
std::optional<std::string> read_log_tail(const std::filesystem::path& file, std::size_t bytes = kLogTailBytes);

// `log_file`: the plain log's path, or none (the report then ends after its
// "--- log tail ---" line).
std::string diagnostics_report(const ProcessStats& stats, const std::string& time,
                               const std::optional<std::filesystem::path>& log_file);

}  // namespace zarn::diagnostics
