/*
 * Works out where the plain log lives and appends lines to it through one shared object. open_once
 * has to come before append, since append drops its line while no file is open. Both take the same
 * mutex, so their use of the descriptor never overlaps.
 */
#include "diagnostics/PlainLog.hpp"

#include <unistd.h>

#include <cctype>
#include <string>
#include <system_error>

#include "diagnostics/UtcTimestamp.hpp"
#include "log/LogFile.hpp"

namespace zarn::diagnostics {

std::optional<std::filesystem::path> frontend_log_path(const AppPaths& paths) {
  const auto& dir = paths.log_dir ? paths.log_dir : paths.data_dir;
  if (!dir) return std::nullopt;
  std::error_code ignored;
  std::filesystem::create_directories(*dir, ignored);
  return *dir / "zarn.log";
}

void PlainLog::open_once(const std::optional<std::filesystem::path>& path) {
  std::lock_guard lock(mutex_);
  if (tried_) return;
  // Set before the attempt, so a missing path or a failed open also uses up the one try.
  tried_ = true;
  if (path) file_.reset(log::open_log_file(*path));
}

void PlainLog::append(std::string_view level, std::string_view message) {
  std::lock_guard lock(mutex_);
  if (!file_) return;
  std::string line = utc_timestamp() + " [";
  // toupper is undefined for most negative values, which a plain char can hold, hence the unsigned
  // cast.
  for (char c : level) line.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  line += "] ";
  line += message;
  line += '\n';
  // Whole or not at all; a failure is ignored.
  (void)log::append_line(file_.get(), line);
}

bool PlainLog::is_open() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(file_);
}

PlainLog& plain_log() {
  static PlainLog* log = new PlainLog();  // never destroyed: threads may log while the process ends
  return *log;
}

}  // namespace zarn::diagnostics
