// The one background thread that writes log lines, behind a bounded lossy
// queue. Callers only enqueue: a line that finds the queue full is dropped
// and counted, never waited for, so logging never blocks a caller on the file.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "log/DailyFileSink.hpp"

namespace zarn::log {

inline constexpr std::size_t kLogQueueCapacity = 128'000;

class LogWriter {
 public:
  // Starts the writer thread at once.
  LogWriter(std::unique_ptr<LineSink> sink, std::size_t capacity = kLogQueueCapacity);
  // Writes what is still queued, then stops the thread.
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // False when the line was dropped because the queue is full.
  bool push(TimePoint time, std::string line);

  // Waits until every accepted line is written or `bound` has passed; true
  // when nothing is left. Used right before the process ends with _exit.
  bool flush(std::chrono::milliseconds bound);

  std::uint64_t dropped() const;
  std::size_t capacity() const { return capacity_; }

 private:
  struct QueuedLine {
    TimePoint time;
    std::string text;
  };
  void run();

  std::unique_ptr<LineSink> sink_;
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable wake_writer_;
  std::condition_variable written_;
  std::deque<QueuedLine> queue_;
  // Accepted and not yet written, the batch in the writer's hands included,
  // so the bound holds for everything in memory.
  std::size_t pending_ = 0;
  std::uint64_t dropped_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zarn::log
