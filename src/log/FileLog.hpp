// The program's log backend: the filter decides, the calling thread stamps
// and formats the line, the writer thread puts it in the daily file. Once
// installed it stays for the life of the process.
#pragma once
#include <chrono>
#include <functional>
#include <memory>

#include "framework/core/Log.hpp"
#include "log/LevelFilter.hpp"
#include "log/LogWriter.hpp"

namespace zarn::log {

// Injectable so tests can log at chosen instants (around UTC midnight).
using Clock = std::function<TimePoint()>;
Clock system_clock();

class FileLog : public Backend {
 public:
  FileLog(LevelFilter filter, std::unique_ptr<LogWriter> writer, Clock clock = system_clock())
      : filter_(std::move(filter)), writer_(std::move(writer)), clock_(std::move(clock)) {}

  bool enabled(Level level, std::string_view target) const override { return filter_.enabled(level, target); }
  void write(Level level, std::string_view target, std::string_view message) override;

  bool flush(std::chrono::milliseconds bound) { return writer_->flush(bound); }
  std::uint64_t dropped() const { return writer_->dropped(); }

 private:
  LevelFilter filter_;
  std::unique_ptr<LogWriter> writer_;
  Clock clock_;
};

inline constexpr std::chrono::milliseconds kExitFlushBound{200};

// Called by the exit path right before _exit: gives the writer up to `bound`
// to write the lines still queued (they would be lost otherwise). Returns
// true when nothing was left, and also when no file log is installed.
bool flush_for_exit(std::chrono::milliseconds bound = kExitFlushBound);

}  // namespace zarn::log
