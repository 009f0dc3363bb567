// Provider key operations one at a time, in the order they were asked for.
// A read that moves kernel keys to the Secret Service and a store of a key
// just typed must not interleave: the move could write an older value over
// the new one. A plain mutex would not keep the order (a later store could
// overtake an earlier one), so each operation takes a ticket.
//
// When the keyring stays locked (its unlock prompt dismissed or not
// answered), the operations that were already waiting behind that prompt
// are refused at once as locked too, instead of each showing a prompt of
// its own; an operation asked for afterwards may prompt again.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zarn::secrets {

class KeyOperationQueue {
 public:
  class Turn {
   public:
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    // Whether an unlock that failed while this operation waited covers it.
    bool refused_as_locked() const { return refused_; }
    // This operation found the keyring locked: refuse those waiting now.
    void keyring_stayed_locked();

   private:
    friend class KeyOperationQueue;
    Turn(KeyOperationQueue& queue, std::uint64_t ticket, bool refused)
        : queue_(queue), ticket_(ticket), refused_(refused) {}
    KeyOperationQueue& queue_;
    std::uint64_t ticket_;
    bool refused_;
  };

  // Blocks until every operation asked for earlier has finished.
  Turn wait_for_turn();

 private:
  std::mutex mutex_;
  std::condition_variable turn_changed_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
  std::uint64_t refused_before_ = 0;  // tickets below this are refused as locked
};

// The one queue of the process's provider keys.
KeyOperationQueue& provider_key_queue();

}  // namespace zarn::secrets
