#include "log/DailyFileSink.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace zarn::log {

namespace {

int open_append(const std::filesystem::path& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    auto n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a full disk loses the line; logging never reports about itself
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::expected<std::unique_ptr<DailyFileSink>, std::string> DailyFileSink::open(std::filesystem::path dir,
                                                                              TimePoint now, std::string base) {
  auto date = utc_date(now);
  auto path = dir / (base + "." + date);
  int fd = open_append(path);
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
    int fd = open_append(path_for(date));
    if (fd >= 0) {  // when the new file cannot be opened, keep the old one and retry on the next line
      ::close(fd_);
      fd_ = fd;
      date_ = std::move(date);
    }
  }
  write_all(fd_, line);
}

}  // namespace zarn::log
