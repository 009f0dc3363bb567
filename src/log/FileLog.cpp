/*
 * Passes finished lines to the writer and drains it at exit.
 */
#include "log/FileLog.hpp"

namespace zarn::log {

Clock system_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

void FileLog::write(Level level, std::string_view target, std::string_view message) {
  // Read once, so the stamp in the line and the time given to the writer agree.
  auto time = clock_();
  writer_->push(time, format_line(time, level, target, message));
}

bool flush_for_exit(std::chrono::milliseconds bound) {
  // Null when no backend or another kind is installed.
  auto file_log = std::dynamic_pointer_cast<FileLog>(installed());
  return !file_log || file_log->flush(bound);
}

}  // namespace zarn::log
