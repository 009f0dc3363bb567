/*
 * Queues a terminal's output for the flusher and keeps the scrollback, both under mutex_. Each
 * state change is made under that lock, mirrored into an atomic where the reader needs it, and
 * followed by a wake-up once mutex_ is free. When both locks are needed, send_mutex_ is taken
 * before mutex_, here as in the flusher; the reverse order could deadlock.
 */
#include "pty/PtyStream.hpp"

#include "framework/core/Log.hpp"
#include "pty/PtyLimits.hpp"
#include "pty/TerminalText.hpp"

namespace zarn::pty {

PtyStream::PtyStream(std::shared_ptr<WakeFd> wake)
    : scrollback_(kScrollbackReserve), pacer_(kBatchWindow), wake_reader_(std::move(wake)) {}

void PtyStream::append_output(std::span<const std::uint8_t> bytes) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    append_locked(bytes);
    // A flusher in a timed wait is left alone: it finds these bytes when its window ends.
    wake = channel_ && flusher_idle_;
  }
  if (wake) wake_flusher_.notify_all();
}

void PtyStream::append_locked(std::span<const std::uint8_t> bytes) {
  scrollback_.append(bytes);
  if (scrollback_.size() > kScrollbackLimit) scrollback_.keep_newest(kScrollbackKeep);
  pending_.append(bytes);
  // Detached output is bounded here rather than by waking the flusher,
  // which has nothing to do until a channel is attached.
  if (!channel_) pending_.keep_newest(kDetachedLimit);
  refresh_full_locked();
}

void PtyStream::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    closed_flag_.store(true, std::memory_order_release);
  }
  wake_flusher_.notify_all();
  wake_reader_->signal();
}

void PtyStream::set_paused(bool paused) {
  {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    paused_flag_.store(paused, std::memory_order_release);
  }
  wake_flusher_.notify_all();
  wake_reader_->signal();
}

void PtyStream::attach(ChannelPtr channel, bool replay) {
  ChannelPtr previous;
  std::vector<std::uint8_t> history_bytes;
  {
    std::lock_guard send(send_mutex_);
    // The callback holds the stream weakly, since the stream owns the channel and a strong pointer
    // would keep both alive in a cycle.
    channel->on_taken([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->backlog_taken();
    });
    {
      std::lock_guard lock(mutex_);
      previous = std::exchange(channel_, channel);
      paused_ = false;
      paused_flag_.store(false, std::memory_order_release);
      if (replay) {
        // The pane gets the scrollback as history; an unfinished last
        // character stays pending and goes out whole with its rest.
        auto history = scrollback_.view();
        // With history ending in 61 E2 82, whole counts up to the 61, and E2 82 stays pending
        // until the third byte arrives.
        auto whole = complete_prefix_length(history);
        history_bytes.assign(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(whole));
        pending_.clear();
        pending_.append(history.subspan(whole));
      }
      refresh_full_locked();  // the reader is woken below in any case
    }
    wake_flusher_.notify_all();
    wake_reader_->signal();
    // Sent with mutex_ free so output can still be queued, while send_mutex_ keeps newer batches
    // behind the history.
    if (!history_bytes.empty() && !channel->send_bytes(history_bytes)) {
      std::lock_guard lock(mutex_);
      if (channel_ == channel) channel_.reset();
    }
  }
  previous.reset();  // released without any lock held
}

void PtyStream::backlog_taken() {
  {
    std::lock_guard lock(mutex_);
    taken_ = true;
  }
  wake_flusher_.notify_all();
}

// True only on the change from full to not full; without a channel, full is always false, so
// detaching releases a held reader.
bool PtyStream::refresh_full_locked() {
  bool full = channel_ && pending_.size() >= kPendingLimit;
  bool was_full = full_flag_.exchange(full, std::memory_order_acq_rel);
  return was_full && !full;
}

std::string PtyStream::scrollback_text(std::optional<std::uint64_t> tail) const {
  std::lock_guard lock(mutex_);
  auto bytes = scrollback_.view();
  // The cut may fall inside a character, whose stray bytes then decode to U+FFFD.
  if (tail && *tail > 0 && *tail < bytes.size()) bytes = bytes.last(static_cast<std::size_t>(*tail));
  return decode_lossy(bytes);
}

std::size_t PtyStream::scrollback_size() const {
  std::lock_guard lock(mutex_);
  return scrollback_.size();
}

}  // namespace zarn::pty
