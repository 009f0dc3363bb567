#include "log/DailyFileSink.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "log/LogFile.hpp"

namespace zarn::log {

std::expected<std::unique_ptr<DailyFileSink>, std::string> DailyFileSink::open(std::filesystem::path dir,
                                                                              TimePoint now, std::string base) {
  auto date = utc_date(now);
  auto path = dir / (base + "." + date);
  int fd = open_log_file(path);
  if (fd < 0) return std::unexpected(fmt::format("{}: {}", path.string(), std::strerror(errno)));
  return std::unique_ptr<DailyFileSink>(new DailyFileSink(std::move(dir), std::move(base), std::move(date), fd));
}

DailyFileSink::~DailyFileSink() { ::close(fd_); }

std::filesystem::path DailyFileSink::path_for(const std::string& date) const { return dir_ / (base_ + "." + date); }

void DailyFileSink::write_line(TimePoint time, std::string_view line) {
  // Forward only: a line stamped just before midnight that is written after
  // the switch stays in the new file instead of reopening yesterday's.
  auto date = utc_date(time);
  if (date > date_) {
    // The new day's file appears with this line in it. When it cannot be
    // made, the line goes to the old file and the next line tries again.
    int fd = create_log_file(path_for(date), line);
    if (fd >= 0) {
      ::close(fd_);
      fd_ = fd;
      date_ = std::move(date);
      return;
    }
  }
  // A line the disk has no room for is lost; logging never reports about itself.
  (void)append_line(fd_, line);
}

}  // namespace zarn::log
