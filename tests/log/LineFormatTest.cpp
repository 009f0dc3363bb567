// The exact text of a log line and of the daily file's date.
#include <gtest/gtest.h>

#include "log/LineFormat.hpp"

namespace {

using namespace std::chrono;
using zarn::log::Level;

// Starts from midnight UTC of the given day and adds the parts, so the local time zone plays no
// role. Nothing is range checked: an hour of 24 would simply land on the next day.
zarn::log::TimePoint at(int y, unsigned m, unsigned d, int hh, int mm, int ss, int us) {
  return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss} + microseconds{us};
}

// The level is right-aligned to five characters, so WARN and INFO get a second blank before them
// and the targets line up. The message is passed without a line break; format_line adds it.
TEST(LineFormat, LinesForEveryLevel) {
  struct Row {
    Level level;
    const char* expected;
  };
  const Row rows[] = {
      {Level::Error, "2026-12-14T09:05:03.123456Z ERROR zarnholt::pty: msg\n"},
      {Level::Warn, "2026-12-14T09:05:03.123456Z  WARN zarnholt::pty: msg\n"},
      {Level::Info, "2026-12-14T09:05:03.123456Z  INFO zarnholt::pty: msg\n"},
      {Level::Debug, "2026-12-14T09:05:03.123456Z DEBUG zarnholt::pty: msg\n"},
      {Level::Trace, "2026-12-14T09:05:03.123456Z TRACE zarnholt::pty: msg\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(zarn::log::format_line(at(2026, 12, 14, 9, 5, 3, 123456), row.level, "zarnholt::pty", "msg"),
              row.expected);
  }
}

TEST(LineFormat, TimesAndDates) {
  struct Row {
    const char* why;
    zarn::log::TimePoint time;
    const char* stamp;
    const char* date;
  };
  const Row rows[] = {
      {"last microsecond of a day", at(2026, 12, 14, 23, 59, 59, 999999), "2026-12-14T23:59:59.999999Z", "2026-12-14"},
      {"first microsecond of the next", at(2026, 12, 15, 0, 0, 0, 1), "2026-12-15T00:00:00.000001Z", "2026-12-15"},
      {"nanoseconds are cut, not rounded into the next second",
       at(2026, 12, 31, 23, 59, 59, 999999) + nanoseconds{999}, "2026-12-31T23:59:59.999999Z", "2026-12-31"},
      {"leap day", at(2028, 2, 29, 12, 0, 0, 0), "2028-02-29T12:00:00.000000Z", "2028-02-29"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // Stamp and date are checked on the same instant because they must agree. Rounding
    // 23:59:59.999999999 on 31 December 2026 would move the stamp into 2027 while the date stayed
    // behind.
    EXPECT_EQ(zarn::log::utc_timestamp(row.time), row.stamp);
    EXPECT_EQ(zarn::log::utc_date(row.time), row.date);
  }
}

}  // namespace
