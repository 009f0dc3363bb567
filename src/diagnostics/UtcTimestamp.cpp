/*
 * Splits a system clock instant into a calendar date and a time of day and formats both as UTC
 * text.
 */
#include "diagnostics/UtcTimestamp.hpp"

#include <fmt/format.h>

namespace zarn::diagnostics {

std::string utc_timestamp(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  // floor rounds towards the past even before 1970, so the time of day below is never negative.
  auto seconds = floor<std::chrono::seconds>(at);
  auto day = floor<days>(seconds);
  year_month_day date{day};
  hh_mm_ss time{seconds - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                     time.minutes().count(), time.seconds().count());
}

}  // namespace zarn::diagnostics
