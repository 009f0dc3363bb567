// The daily rolling log file: "<base>.<UTC date>" in one folder, opened for
// append (created when missing), a new file once a line's time reaches the
// next UTC day, old files never deleted. Writes go straight to the file
// descriptor, so a line written is safe even when the process ends with _exit,
// and each file holds whole lines only (log/LogFile.hpp).
#pragma once
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "log/LineFormat.hpp"

namespace zarn::log {

// Where the log writer puts its lines; the writer thread is its only caller.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void write_line(TimePoint time, std::string_view line) = 0;
};

inline constexpr std::string_view kLogFileBase = "zarn.log";

class DailyFileSink : public LineSink {
 public:
  // Opens the file of `now`'s date; the error is the system's text.
  static std::expected<std::unique_ptr<DailyFileSink>, std::string> open(std::filesystem::path dir, TimePoint now,
                                                                        std::string base = std::string(kLogFileBase));
  ~DailyFileSink() override;
  DailyFileSink(const DailyFileSink&) = delete;
  DailyFileSink& operator=(const DailyFileSink&) = delete;

  void write_line(TimePoint time, std::string_view line) override;

  std::filesystem::path current_path() const { return path_for(date_); }

 private:
  DailyFileSink(std::filesystem::path dir, std::string base, std::string date, int fd)
      : dir_(std::move(dir)), base_(std::move(base)), date_(std::move(date)), fd_(fd) {}
  std::filesystem::path path_for(const std::string& date) const;

  std::filesystem::path dir_;
  std::string base_;
  std::string date_;  // of the open file
  int fd_;
};

}  // namespace zarn::log
