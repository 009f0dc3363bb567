// Keyboard input into the terminal without ever blocking the caller. A
// terminal takes only a few KiB while its child does not read; a blocking
// write on the main thread would then freeze the window, and since the child
// may itself be blocked on output, never return. So: write what fits now,
// queue the rest in order, and let the session's I/O thread drain the queue
// when the terminal can take more.
#pragma once
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <span>

#include "pty/ByteQueue.hpp"
#include "pty/PtyDevice.hpp"
#include "pty/WakeFd.hpp"

namespace zarn::pty {

class PtyWriter {
 public:
  PtyWriter(std::shared_ptr<PtyMaster> master, std::shared_ptr<WakeFd> wake)
      : master_(std::move(master)), wake_(std::move(wake)) {}

  // Writes or queues all of `bytes`, after anything queued before. Fails
  // (errno) only when the terminal refuses the bytes written now.
  std::expected<void, int> write(std::span<const std::uint8_t> bytes);
  // Called by the I/O thread when the terminal is writable: writes what fits.
  // A write error other than "full" drops the queue (the child is gone).
  void drain();
  bool has_queued() const { return queued_.load(std::memory_order_relaxed); }
  std::size_t queued_bytes() const;

 private:
  std::shared_ptr<PtyMaster> master_;
  std::shared_ptr<WakeFd> wake_;
  mutable std::mutex mutex_;
  ByteQueue queue_;
  std::atomic<bool> queued_{false};
};

}  // namespace zarn::pty
