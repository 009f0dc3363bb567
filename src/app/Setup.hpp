// The setup hook: the framework runs it once on the main thread, right after
// it has created the window "main" and before it serves any call. It opens
// the program's log and registers the managed records that commands look up
// by type.
#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/core/AppHandle.hpp"

namespace zarn {

inline constexpr std::string_view kLogFileOpenFailed = "initializing rolling file appender failed";

// Fails only when the daily log file cannot be opened (kLogFileOpenFailed);
// start-up must then stop.
std::expected<void, std::string> setup_app(AppHandle& app);

// The managed records alone, in their order, and the deep-link subscription:
// the part of the setup hook that tests of whole command groups need.
void manage_records(AppHandle& app);

// The log folder: the app's log folder, else the temporary folder.
std::filesystem::path log_directory(const AppPaths& paths);

}  // namespace zarn
