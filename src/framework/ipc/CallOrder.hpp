// Calls from one page are dispatched strictly in the order the page issued
// them (keystrokes must never overtake each other). The page numbers its
// calls 0, 1, 2, ...; a call that arrives early waits here until the calls
// before it have been dispatched. The wait is bounded so that a page that
// skips a number cannot make the native side hold calls without limit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace zarn::framework {

enum class Admission {
  Ready,        // this call (and maybe some that waited) may run now
  Waiting,      // an earlier call is still missing
  Duplicate,    // this number was already dispatched or is already waiting
  TooFarAhead,  // accepting it would exceed the bound on waiting calls
};

template <class Call>
class CallOrder {
 public:
  explicit CallOrder(std::size_t max_waiting = 4096) : max_waiting_(max_waiting) {}

  // Admits call number `seq`. Calls that may run now, in order, are appended
  // to `ready`. A refused call (Duplicate, TooFarAhead) is left in `call`.
  Admission admit(std::uint64_t seq, Call& call, std::vector<Call>& ready) {
    if (seq < next_ || waiting_.contains(seq)) return Admission::Duplicate;
    if (seq != next_) {
      if (waiting_.size() >= max_waiting_ || seq - next_ > max_waiting_) return Admission::TooFarAhead;
      waiting_.emplace(seq, std::move(call));
      return Admission::Waiting;
    }
    ready.push_back(std::move(call));
    ++next_;
    for (auto it = waiting_.begin(); it != waiting_.end() && it->first == next_; it = waiting_.erase(it)) {
      ready.push_back(std::move(it->second));
      ++next_;
    }
    return Admission::Ready;
  }

  std::uint64_t next() const { return next_; }
  std::size_t waiting() const { return waiting_.size(); }

  // Every waiting call, in number order (the page went away).
  std::vector<Call> take_waiting() {
    std::vector<Call> out;
    for (auto& [seq, call] : waiting_) out.push_back(std::move(call));
    waiting_.clear();
    return out;
  }

 private:
  std::size_t max_waiting_;
  std::uint64_t next_ = 0;
  std::map<std::uint64_t, Call> waiting_;
};

}  // namespace zarn::framework
