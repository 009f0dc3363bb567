// The text of one log line and the date part of the daily file name, both in
// UTC: "2026-12-14T09:05:03.123456Z  INFO zarnholt::pty: msg\n".
#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "framework/core/Log.hpp"

namespace zarn::log {

using TimePoint = std::chrono::system_clock::time_point;

// "ERROR", " WARN", " INFO", "DEBUG", "TRACE".
std::string_view padded_level(Level level);
// RFC 3339 in UTC with microseconds and a trailing "Z".
std::string utc_timestamp(TimePoint time);
// "2026-12-14".
std::string utc_date(TimePoint time);
// The whole line, newline included.
std::string format_line(TimePoint time, Level level, std::string_view target, std::string_view message);

}  // namespace zarn::log
