/*
 * Hands log lines from callers to one thread, which passes them to the sink. push adds to the
 * queue under the mutex; run takes the whole queue as one batch and writes it with the mutex
 * released, so a slow sink doesn't hold up push. flush waits for the pending count to reach zero.
 */
#include "log/LogWriter.hpp"

#include <vector>

namespace zarn::log {

LogWriter::LogWriter(std::unique_ptr<LineSink> sink, std::size_t capacity)
    : sink_(std::move(sink)), capacity_(capacity), thread_([this] { run(); }) {}

LogWriter::~LogWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_writer_.notify_one();
  thread_.join();
}

bool LogWriter::push(TimePoint time, std::string line) {
  {
    std::lock_guard lock(mutex_);
    if (pending_ >= capacity_) {
      ++dropped_;
      return false;
    }
    queue_.push_back({time, std::move(line)});
    ++pending_;
  }
  wake_writer_.notify_one();
  return true;
}

bool LogWriter::flush(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  return written_.wait_for(lock, bound, [this] { return pending_ == 0; });
}

std::uint64_t LogWriter::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void LogWriter::run() {
  std::vector<QueuedLine> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_writer_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping and drained
    batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    lock.unlock();
    for (const auto& line : batch) sink_->write_line(line.time, line.text);
    lock.lock();
    // Lowered after the writes, so flush and the capacity check still count the batch while the
    // sink is working on it.
    pending_ -= batch.size();
    batch.clear();
    written_.notify_all();
  }
}

}  // namespace zarn::log
