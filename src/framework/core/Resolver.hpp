// The one way an IPC call is answered. A resolver answers at most once, from
// any thread (the answer hops to the main thread), and one that is dropped
// without an answer rejects, so no call can hang because a task threw or
// forgot to answer.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "framework/core/Json.hpp"
#include "framework/core/MainThread.hpp"

namespace zarn {

// Text a dropped resolver rejects with unless the command chose another.
inline constexpr const char* kDroppedAnswerText = "blocking task panicked";

class Resolver {
 public:
  // Called once, on the main thread: ok=true with the result, or ok=false
  // with the error text as a JSON string. Members keep the order the result
  // was built in.
  using Deliver = std::function<void(bool ok, ordered_json value)>;

  Resolver(std::shared_ptr<MainThread> main, Deliver deliver);
  ~Resolver();
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;

  void resolve(ordered_json value);
  void reject(std::string text);
  bool answered() const { return answered_.load(); }
  // The rejection text used if this resolver is dropped unanswered.
  void set_drop_text(std::string text) { drop_text_ = std::move(text); }

 private:
  void answer(bool ok, ordered_json value);

  std::shared_ptr<MainThread> main_;
  Deliver deliver_;
  std::atomic<bool> answered_{false};
  std::string drop_text_ = kDroppedAnswerText;
};

using ResolverPtr = std::shared_ptr<Resolver>;

}  // namespace zarn
