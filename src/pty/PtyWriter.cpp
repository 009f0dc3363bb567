/*
 * Writes input straight to the terminal until it reports EAGAIN, then queues the remainder and
 * signals the I/O thread, which empties the queue through drain. One mutex covers both paths, so
 * bytes keep their order.
 */
#include "pty/PtyWriter.hpp"

#include <cerrno>

namespace zarn::pty {

std::expected<void, int> PtyWriter::write(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  // With older bytes still queued, a direct write would overtake them.
  if (queue_.empty()) {
    while (!bytes.empty()) {
      ssize_t n = master_->write(bytes);
      if (n > 0) {
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) break;
      // A write of zero bytes sets no errno, so it is reported as EIO.
      return std::unexpected(n < 0 ? errno : EIO);
    }
    if (bytes.empty()) return {};
  }
  queue_.append(bytes);
  queued_.store(true, std::memory_order_relaxed);
  wake_->signal();  // the I/O thread starts watching for room
  return {};
}

void PtyWriter::drain() {
  std::lock_guard lock(mutex_);
  while (!queue_.empty()) {
    ssize_t n = master_->write(queue_.view());
    if (n > 0) {
      queue_.drop_front(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    queue_.clear();
  }
  queued_.store(!queue_.empty(), std::memory_order_relaxed);
}

std::size_t PtyWriter::queued_bytes() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace zarn::pty
