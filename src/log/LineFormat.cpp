/*
 * Formats log lines and the UTC date that names the daily file. Both the timestamp and the date
 * come from split, so a line and its file agree on the day.
 */
#include "log/LineFormat.hpp"

#include <fmt/format.h>

namespace zarn::log {

namespace {

struct UtcParts {
  int year;
  unsigned month, day;
  long long hours, minutes, seconds, micros;
};

UtcParts split(TimePoint time) {
  using namespace std::chrono;
  auto micros = time_point_cast<microseconds>(time);
  // floor rounds down even before 1970, where a plain cast would round toward zero and leave a
  // negative time of day.
  auto day = floor<days>(micros);
  year_month_day ymd{day};
  hh_mm_ss<microseconds> tod{micros - day};
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
          tod.hours().count(), tod.minutes().count(), tod.seconds().count(), tod.subseconds().count()};
}

}  // namespace

// Each text is five characters wide, so the targets line up.
std::string_view padded_level(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return " WARN";
    case Level::Info: return " INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  return "     ";
}

std::string utc_timestamp(TimePoint time) {
  auto p = split(time);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", p.year, p.month, p.day, p.hours, p.minutes,
                     p.seconds, p.micros);
}

std::string utc_date(TimePoint time) {
  auto p = split(time);
  // Zero padding makes dates sort as text, which DailyFileSink relies on when it compares them
  // with ">".
  return fmt::format("{:04}-{:02}-{:02}", p.year, p.month, p.day);
}

std::string format_line(TimePoint time, Level level, std::string_view target, std::string_view message) {
  // The newline is part of the line, so the sink adds none.
  return fmt::format("{} {} {}: {}\n", utc_timestamp(time), padded_level(level), target, message);
}

}  // namespace zarn::log
