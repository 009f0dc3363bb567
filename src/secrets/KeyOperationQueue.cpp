/*
 * Serves numbered tickets strictly in order; the destructor of a Turn advances the count and wakes
 * the waiters, so a Turn must live as long as its operation.
 */
#include "secrets/KeyOperationQueue.hpp"

namespace zarn::secrets {

KeyOperationQueue::Turn KeyOperationQueue::wait_for_turn() {
  std::unique_lock lock(mutex_);
  std::uint64_t ticket = next_ticket_++;
  turn_changed_.wait(lock, [&] { return serving_ == ticket; });
  return Turn(*this, ticket, ticket < refused_before_);
}

KeyOperationQueue::Turn::~Turn() {
  {
    std::lock_guard lock(queue_.mutex_);
    queue_.serving_ = ticket_ + 1;
  }
  queue_.turn_changed_.notify_all();
}

// If ticket 3 calls this while 4 and 5 wait, refused_before_ becomes 6: those two are refused, a
// later 6 is not.
void KeyOperationQueue::Turn::keyring_stayed_locked() {
  std::lock_guard lock(queue_.mutex_);
  queue_.refused_before_ = queue_.next_ticket_;
}

KeyOperationQueue& provider_key_queue() {
  static KeyOperationQueue queue;
  return queue;
}

}  // namespace zarn::secrets
