// Which queued messages go into a page's next batch. A page handles a batch
// in one go, so a batch of several floods' megabytes would keep a key's echo
// waiting behind all of them. Instead:
//
// - a batch holds at most `limit` bytes (a message larger than that goes
//   alone);
// - the channels whose oldest message is smallest go first (an echo or a
//   reply before a flood's next big message), and the channels take turns,
//   one message each, so a flood cannot crowd the others out;
// - each channel's messages keep their order, and an event is a fence:
//   nothing queued before it goes after it, nothing queued after it before.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "framework/ipc/PageOutbox.hpp"

namespace zarn::framework {

// Takes the next batch's messages out of `queue`; the rest stay in order.
Batch choose_batch(std::deque<QueuedMessage>& queue, std::size_t limit);

}  // namespace zarn::framework
