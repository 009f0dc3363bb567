/*
 * Queues bytes between a sending thread and one reader, with a single mutex over the buffer and
 * the state flags. A read that finds nothing leaves a `ready` callback, which the next push or
 * finish takes out and runs. Callbacks are moved out under the lock and run after it is released,
 * so they may call back into this object.
 */
#include "framework/ipc/ChannelBytes.hpp"

#include <algorithm>
#include <cstring>

namespace zarn::framework {

bool ChannelBytes::push(std::span<const std::uint8_t> bytes) {
  std::function<void()> ready;
  {
    std::lock_guard lock(mutex_);
    if (gone_ || finished_) return false;
    // An empty push leaves a waiting reader asleep, as there would be nothing for it to read.
    if (bytes.empty()) return true;
    // The taken front is reclaimed before the buffer would grow, so its room is reused.
    if (start_ > 0 && (start_ == bytes_.size() || bytes_.size() + bytes.size() > bytes_.capacity())) {
      // With capacity 8, size 7 and 5 bytes taken, a push of 3 first drops those 5, and the
      // resulting 5 bytes fit without a new allocation.
      bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
      start_ = 0;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    ready = std::move(ready_);
    ready_ = nullptr;
  }
  if (ready) ready();
  return true;
}

void ChannelBytes::finish(std::function<void()> delivered) {
  std::function<void()> ready;
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    ready = std::move(ready_);
    ready_ = nullptr;
    // With no reader yet, none may come: the bytes are not waited for.
    if (claimed_ && !gone_) delivered_ = std::move(delivered);
  }
  if (delivered) delivered();
  if (ready) ready();
}

void ChannelBytes::page_read_all() {
  std::function<void()> delivered;
  {
    std::lock_guard lock(mutex_);
    if (finished_) delivered = std::move(delivered_);
  }
  if (delivered) delivered();
}

std::size_t ChannelBytes::queued() const {
  std::lock_guard lock(mutex_);
  return bytes_.size() - start_;
}

bool ChannelBytes::claim() {
  std::lock_guard lock(mutex_);
  // The claim is not given back, even after reader_gone.
  if (claimed_) return false;
  claimed_ = true;
  return true;
}

ChannelBytes::Read ChannelBytes::read(std::uint8_t* out, std::size_t room, std::function<void()> ready) {
  Read result;
  {
    std::lock_guard lock(mutex_);
    std::size_t count = std::min(room, bytes_.size() - start_);
    if (count > 0) {
      std::memcpy(out, bytes_.data() + start_, count);
      start_ += count;
      if (start_ == bytes_.size()) {
        bytes_.clear();
        start_ = 0;
      }
    }
    result.count = count;
    // The end can come with the last bytes: after finish, 6 bytes left and room for 8 give count 6
    // and ended true.
    result.ended = (finished_ || gone_) && start_ == bytes_.size();
    if (count == 0 && !result.ended) ready_ = std::move(ready);
  }
  if (result.count > 0 && taken_) taken_();
  return result;
}

void ChannelBytes::reader_gone() {
  std::function<void()> delivered;
  {
    std::lock_guard lock(mutex_);
    gone_ = true;
    bytes_.clear();
    bytes_.shrink_to_fit();
    start_ = 0;
    ready_ = nullptr;
    delivered = std::move(delivered_);
  }
  if (delivered) delivered();  // nothing is left to wait for
}

}  // namespace zarn::framework
