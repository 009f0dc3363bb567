// The plain text "zarn.log" the interface's console lines go to, beside the
// daily log files (a different file). It is opened at most once per process,
// on the first line; a failed open leaves it unavailable for good and nothing
// is reported. Lines are written unbuffered, one write each, under one mutex,
// so nothing is lost when the process ends with _exit; the file holds whole
// lines only, as the daily files do (log/LogFile.hpp).
#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "framework/core/AppPaths.hpp"
#include "base/process/UniqueFd.hpp"

namespace zarn::diagnostics {

// The log folder, else the data folder, joined with "zarn.log"; none when
// neither resolves. Creates the folder (and its parents), ignoring errors.
std::optional<std::filesystem::path> frontend_log_path(const AppPaths& paths);

class PlainLog {
 public:
  // Opens the file at `path` on the first call only (0666 before the umask).
  void open_once(const std::optional<std::filesystem::path>& path);
  // Appends "<timestamp> [<LEVEL>] <message>\n" when the file is open; the
  // level is `level` upper-cased, as the caller wrote it.
  void append(std::string_view level, std::string_view message);
  bool is_open() const;

 private:
  mutable std::mutex mutex_;
  bool tried_ = false;
  process::UniqueFd file_;
};

// The process's plain log.
PlainLog& plain_log();

}  // namespace zarn::diagnostics
