// A channel that records what it is sent, for tests of anything that streams
// to the page. It can be told to fail its sends (as a channel whose page went
// away does) or to hold a send until the test lets it go.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/Channel.hpp"
#include "framework/core/Json.hpp"

namespace zarn::testing {

class FakeChannel final : public Channel {
 public:
  using Clock = std::chrono::steady_clock;
  struct Message {
    std::string body;  // the JSON text as sent (a text message as a JSON string), or the bytes as they are
    Clock::time_point at;
    bool text = false;   // sent as a text message
    bool bytes = false;  // sent as bytes
    std::thread::id sender = std::this_thread::get_id();  // the thread that sent it
    // What the message carries: the bytes, or the text its JSON string holds.
    std::string content() const { return bytes ? body : json::parse(body).get<std::string>(); }
  };

  explicit FakeChannel(unsigned long long id = 1) : id_(id) {}

  bool send(std::string json_text) override { return record(std::move(json_text), false); }
  bool send_text(std::string text) override { return record(json(std::move(text)).dump(), true); }
  bool send_bytes(std::span<const std::uint8_t> bytes) override {
    return record(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false, true);
  }
  unsigned long long id() const override { return id_; }
  // The channel's end is kept; the test says when the page has it all.
  void end(std::function<void()> delivered) override {
    std::lock_guard lock(mutex_);
    ended_ = true;
    on_delivered_ = std::move(delivered);
  }
  bool ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
  }
  void deliver_end() {
    std::function<void()> run;
    {
      std::lock_guard lock(mutex_);
      run = std::move(on_delivered_);
    }
    if (run) run();
  }
  std::size_t backlog_bytes() const override {
    std::lock_guard lock(mutex_);
    return backlog_;
  }
  // What the channel reports as not yet taken by its page.
  void set_backlog(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    backlog_ = bytes;
  }

  void set_failing(bool failing) {
    std::lock_guard lock(mutex_);
    failing_ = failing;
  }
  // While held, a send waits inside send() until released.
  void hold(bool holding) {
    std::lock_guard lock(mutex_);
    holding_ = holding;
    changed_.notify_all();
  }

  std::vector<Message> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::size_t attempts() const {
    std::lock_guard lock(mutex_);
    return attempts_;
  }
  // What every message carries, joined.
  std::string text() const {
    std::lock_guard lock(mutex_);
    return joined();
  }

  // Waits until the joined text satisfies `done`; false at the time-out.
  bool wait_for_text(const std::function<bool(const std::string&)>& done,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(joined()); });
  }
  bool wait_for_attempts(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return attempts_ >= count; });
  }
  bool wait_contains(const std::string& part, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    return wait_for_text([&](const std::string& text) { return text.find(part) != std::string::npos; }, timeout);
  }

 private:
  bool record(std::string body, bool text, bool bytes = false) {
    std::unique_lock lock(mutex_);
    ++attempts_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !holding_; });
    if (failing_) return false;
    messages_.push_back({std::move(body), Clock::now(), text, bytes});
    changed_.notify_all();
    return true;
  }
  std::string joined() const {
    std::string all;
    for (const auto& message : messages_) all += message.content();
    return all;
  }

  unsigned long long id_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Message> messages_;
  std::size_t attempts_ = 0;
  bool failing_ = false;
  bool holding_ = false;
  std::size_t backlog_ = 0;
  bool ended_ = false;
  std::function<void()> on_delivered_;
};

// Hands out channels by id, for command tests that pass a channel reference.
class FakeChannelFactory final : public ChannelFactory {
 public:
  ChannelPtr open(unsigned long long id) override {
    std::lock_guard lock(mutex_);
    auto channel = std::make_shared<FakeChannel>(id);
    opened_.push_back(channel);
    return channel;
  }
  // The channel most recently opened under `id`.
  std::shared_ptr<FakeChannel> last(unsigned long long id) const {
    std::lock_guard lock(mutex_);
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) {
      if ((*it)->id() == id) return *it;
    }
    return nullptr;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<FakeChannel>> opened_;
};

}  // namespace zarn::testing
