// A channel that costs as little as possible and counts what the terminal
// delivered: messages, the largest message, and the terminal bytes inside
// them (in a JSON string, escapes counted as the one byte they stand for). It can
// wake a waiter on a given byte or on a sentinel at the end of a message.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <span>
#include <mutex>
#include <string>

#include "framework/core/Channel.hpp"

namespace zarn::bench {

class BenchChannel final : public Channel {
 public:
  using Clock = std::chrono::steady_clock;

  bool send(std::string json_text) override {
    std::uint64_t bytes = 0;
    // Skip the quotes; every escape stands for one byte of ASCII output.
    for (std::size_t i = 1; i + 1 < json_text.size(); ++i, ++bytes) {
      if (json_text[i] == '\\') i += json_text[i + 1] == 'u' ? 5 : 1;
    }
    std::lock_guard lock(mutex_);
    ++messages_;
    bytes_ += bytes;
    if (json_text.size() > largest_) largest_ = json_text.size();
    if (!sentinel_.empty() && json_text.size() >= sentinel_.size() + 2 &&
        json_text.compare(json_text.size() - 1 - sentinel_.size(), sentinel_.size(), sentinel_) == 0) {
      sentinel_seen_ = true;
    }
    last_at_ = Clock::now();
    changed_.notify_all();
    return true;
  }
  // Terminal output comes as bytes, as the terminal gave them.
  bool send_bytes(std::span<const std::uint8_t> bytes) override {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::lock_guard lock(mutex_);
    ++messages_;
    bytes_ += text.size();
    if (text.size() > largest_) largest_ = text.size();
    if (!sentinel_.empty() && text.ends_with(sentinel_)) sentinel_seen_ = true;
    last_at_ = Clock::now();
    changed_.notify_all();
    return true;
  }
  unsigned long long id() const override { return 1; }

  void expect_sentinel(std::string sentinel) {
    std::lock_guard lock(mutex_);
    sentinel_ = std::move(sentinel);
    sentinel_seen_ = false;
  }
  bool wait_sentinel(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return sentinel_seen_; });
  }
  // Waits until more than `bytes` were delivered; the arrival time.
  std::optional<Clock::time_point> wait_bytes_above(std::uint64_t bytes, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, limit, [&] { return bytes_ > bytes; })) return std::nullopt;
    return last_at_;
  }
  std::uint64_t bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  std::uint64_t messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::size_t largest() const {
    std::lock_guard lock(mutex_);
    return largest_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t bytes_ = 0, messages_ = 0;
  std::size_t largest_ = 0;
  std::string sentinel_;
  bool sentinel_seen_ = false;
  Clock::time_point last_at_;
};

}  // namespace zarn::bench
