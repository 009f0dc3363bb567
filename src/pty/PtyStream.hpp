// The hand-off between a session's reader and its flusher, and the session's
// scrollback. One lock guards the scrollback and the pending bytes together,
// so a re-attach can replay the scrollback and drop exactly the pending bytes
// it already holds: the pane sees each byte once, in order.
//
// Wake-ups: the flusher sleeps without a deadline while it has nothing it can
// send (no bytes, only an unfinished character, no channel) and is woken by
// the next append; output that comes within a window of the last message
// waits for the window's end (appends do not wake it meanwhile); a flusher
// held back by a slow page is woken when the page takes some of its
// messages. A read that comes after a quiet window, while the flusher has
// nothing to send, the reader sends itself: a key's echo then costs no
// thread wake-up on its way. The reader is woken through the WakeFd.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/core/Channel.hpp"
#include "pty/ByteQueue.hpp"
#include "pty/SendPacer.hpp"
#include "pty/WakeFd.hpp"

namespace zarn::pty {

class PtyStream : public std::enable_shared_from_this<PtyStream> {
 public:
  explicit PtyStream(std::shared_ptr<WakeFd> wake);

  // Bytes just read, into the scrollback and the pending bytes; the flusher sends them.
  void append_output(std::span<const std::uint8_t> bytes);
  // The reader's append: the same, but after a quiet window, with the
  // flusher idle and the page keeping up, the bytes go out on this thread
  // before it returns. `id` names the session in the log.
  void append_and_send_if_quiet(std::span<const std::uint8_t> bytes, const std::string& id);

  // Sets closed (never cleared) and wakes both threads.
  void close();
  void set_paused(bool paused);
  bool closed() const { return closed_flag_.load(std::memory_order_acquire); }
  bool paused() const { return paused_flag_.load(std::memory_order_acquire); }
  // So much output waits for a slow page that the reader should stop reading.
  bool full() const { return full_flag_.load(std::memory_order_acquire); }

  // Replaces the channel and clears paused. With `replay`, the scrollback is
  // sent first as one message and the pending bytes it contains are dropped,
  // so nothing reaches the channel twice.
  void attach(ChannelPtr channel, bool replay);

  // The newest `tail` bytes of the scrollback when 0 < tail < its length,
  // else all of it, decoded lossily.
  std::string scrollback_text(std::optional<std::uint64_t> tail) const;
  std::size_t scrollback_size() const;

  // The flusher thread's body; returns when the stream is closed and drained
  // (or closed while detached), after ending its channel.
  void flush_loop(const std::string& id);
  // Runs `run` once the flusher has ended and the page has what it was sent
  // (at once if that is so already): the session's end is told after its
  // last byte.
  void when_delivered(std::function<void()> run);

  // How often the flusher woke up; lets tests see that it does not spin.
  std::uint64_t flusher_wakeups() const { return wakeups_.load(std::memory_order_relaxed); }
  // Whether the flusher waits for bytes it can send; lets tests start from a quiet stream.
  bool flusher_idle() const {
    std::lock_guard lock(mutex_);
    return flusher_idle_;
  }

 private:
  // Flusher steps (PtyStreamFlusher.cpp).
  void wait_idle(std::unique_lock<std::mutex>& lock);
  bool send_batch(std::unique_lock<std::mutex>& lock, const std::string& id);
  void clear_failed(const ChannelPtr& failed, const std::string& id);
  // The page took some of the channel's messages (any thread).
  void backlog_taken();
  void append_locked(std::span<const std::uint8_t> bytes);
  // Sets full from pending and the channel; true when a reader held back
  // may read again (its caller wakes it once the lock is let go).
  bool refresh_full_locked();

  mutable std::mutex mutex_;
  std::condition_variable wake_flusher_;
  ByteQueue scrollback_;
  ByteQueue pending_;
  ChannelPtr channel_;
  bool paused_ = false;
  bool closed_ = false;
  bool flusher_idle_ = false;  // waiting for bytes it can send
  bool taken_ = false;         // the page took some messages since the flusher last looked
  SendPacer pacer_;            // when the next message may go (the flusher's and the reader's)
  std::atomic<bool> closed_flag_{false};
  std::atomic<bool> paused_flag_{false};
  std::atomic<bool> full_flag_{false};
  std::atomic<std::uint64_t> wakeups_{0};

  // Held from cutting a batch until it is sent, and by a replaying attach:
  // a batch cut before the attach is out before the replay is taken.
  std::mutex send_mutex_;
  std::vector<std::uint8_t> batch_;  // with send_mutex_ held; swapped with pending, so both keep their room
  std::shared_ptr<WakeFd> wake_reader_;
  // The end's notice (see when_delivered): apart from the stream, so that
  // waiting for a page to read its last byte holds nothing else of it.
  struct EndNotice {
    std::mutex mutex;
    bool delivered = false;
    std::function<void()> run;
  };
  std::shared_ptr<EndNotice> end_notice_ = std::make_shared<EndNotice>();
  void end_channel(std::unique_lock<std::mutex>& lock);
};

}  // namespace zarn::pty
