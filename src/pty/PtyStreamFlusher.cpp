// The flusher thread: gathers pending output into batches of whole UTF-8
// characters and sends each as one message of bytes: at once after a quiet window,
// else at most one per window. After a quiet window the reader sends a
// read itself, so a lone key's echo does not wait for this thread to wake.
#include <vector>

#include "framework/core/Log.hpp"
#include "pty/PtyLimits.hpp"
#include "pty/PtyStream.hpp"
#include "pty/TerminalText.hpp"

namespace zarn::pty {

void PtyStream::wait_idle(std::unique_lock<std::mutex>& lock) {
  flusher_idle_ = true;
  wake_flusher_.wait(lock);
  flusher_idle_ = false;
  wakeups_.fetch_add(1, std::memory_order_relaxed);
}

void PtyStream::append_and_send_if_quiet(std::span<const std::uint8_t> bytes, const std::string& id) {
  std::unique_lock lock(mutex_);
  append_locked(bytes);
  if (!channel_) return;
  auto now = SendPacer::Clock::now();
  // An idle flusher has nothing it could send, so these bytes are the first
  // of a batch; the page keeping up and no message for a window is when the
  // flusher too would send them at once.
  bool quiet = flusher_idle_ && !closed_ && pacer_.send_at(now) <= now &&
               channel_->backlog_bytes() <= kChannelBacklogLimit;
  if (quiet) {
    send_batch(lock, id);  // an unfinished character alone waits for the next read
    return;
  }
  bool wake = flusher_idle_;
  lock.unlock();
  if (wake) wake_flusher_.notify_all();
}

void PtyStream::flush_loop(const std::string& id) {
  std::unique_lock lock(mutex_);
  while (true) {
    if (pending_.empty() || !channel_) {
      if (closed_) return end_channel(lock);  // detached: what is pending is dropped
      wait_idle(lock);
      continue;
    }
    taken_ = false;  // before the look, so a take after it wakes the wait below
    if (!closed_ && channel_->backlog_bytes() > kChannelBacklogLimit) {
      // The page has not taken what it was sent yet: look again when it
      // takes some (or a window later, for a channel that does not tell).
      wake_flusher_.wait_for(lock, kBatchWindow, [this] { return taken_ || closed_; });
      wakeups_.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    // Within a window of the last message: let the output gather until the
    // window ends (a close cuts the wait short).
    auto send_at = pacer_.send_at(SendPacer::Clock::now());
    while (!closed_ && SendPacer::Clock::now() < send_at) {
      wake_flusher_.wait_until(lock, send_at);
      wakeups_.fetch_add(1, std::memory_order_relaxed);
    }
    // Only an unfinished character is pending: wait for its rest (or the
    // close) with no deadline instead of waking every window.
    if (!send_batch(lock, id)) wait_idle(lock);
  }
}

bool PtyStream::send_batch(std::unique_lock<std::mutex>& lock, const std::string& id) {
  lock.unlock();
  std::unique_lock send(send_mutex_);
  lock.lock();
  if (pending_.empty() || !channel_) return true;  // a replaying attach took them meanwhile
  auto view = pending_.view();
  std::size_t take;
  if (view.size() > kBatchLimit) {
    take = complete_prefix_length(view.first(kBatchLimit));  // the rest a window later
  } else {
    take = closed_ ? view.size() : complete_prefix_length(view);
  }
  if (take == 0) return false;
  pacer_.sent(SendPacer::Clock::now());
  // Take the bytes out with the lock free, so the reader is never held up:
  // all of pending by a swap, a part by a copy.
  if (take == view.size()) {
    pending_.take_all(batch_);
  } else {
    batch_.assign(view.begin(), view.begin() + static_cast<std::ptrdiff_t>(take));
    pending_.drop_front(take);
  }
  bool wake_reader = refresh_full_locked();
  ChannelPtr channel = channel_;
  lock.unlock();
  if (wake_reader) wake_reader_->signal();

  // A failed channel is cleared before the send lock is let go, so an attach
  // waiting for it always comes after the clearing.
  if (!channel->send_bytes(batch_)) clear_failed(channel, id);
  send.unlock();
  channel.reset();
  lock.lock();
  return true;
}

// The last batch is out: the channel ends, and once the page has it all the
// end's notice runs.
void PtyStream::end_channel(std::unique_lock<std::mutex>& lock) {
  ChannelPtr channel = std::move(channel_);
  lock.unlock();
  // The notice outlives the stream if need be: the stream's last holders
  // may be gone by the time the page has read the last byte.
  auto delivered = [notice = end_notice_] {
    std::function<void()> run;
    {
      std::lock_guard guard(notice->mutex);
      notice->delivered = true;
      run = std::move(notice->run);
    }
    if (run) run();
  };
  if (channel) channel->end(delivered);
  else delivered();
}

void PtyStream::when_delivered(std::function<void()> run) {
  {
    std::lock_guard lock(end_notice_->mutex);
    if (!end_notice_->delivered) {
      end_notice_->run = std::move(run);
      return;
    }
  }
  run();
}

void PtyStream::clear_failed(const ChannelPtr& failed, const std::string& id) {
  log::debug(kLogTarget, "channel send failed on {}; detaching", id);
  ChannelPtr dropped;
  bool wake_reader;
  {
    std::lock_guard lock(mutex_);
    // An attach that raced the failed send keeps its new channel.
    if (channel_ == failed) dropped = std::move(channel_);
    wake_reader = refresh_full_locked();  // detached output is bounded by the next append
  }
  if (wake_reader) wake_reader_->signal();
}

}  // namespace zarn::pty
