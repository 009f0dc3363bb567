// The order in which queued messages reach a page: small ones before a
// flood's big ones, channels by turns, every channel in its own order,
// events as fences, and batches no bigger than their limit.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "framework/ipc/BatchChoice.hpp"

namespace zarn::framework {
namespace {

constexpr std::int64_t E = kEventEntryId;
using Messages = std::vector<std::pair<std::int64_t, std::string>>;

// Every batch the queue gives, one after the other.
std::vector<Messages> batches_of(const Messages& queued, std::size_t limit) {
  std::deque<QueuedMessage> queue;
  for (const auto& [id, text] : queued) queue.push_back({id, text});
  std::vector<Messages> out;
  while (!queue.empty() && out.size() < queued.size()) {
    Batch batch = choose_batch(queue, limit);
    Messages messages;
    for (std::size_t i = 0; i < batch.ids.size(); ++i) messages.emplace_back(batch.ids[i], batch.texts[i]);
    out.push_back(std::move(messages));
  }
  return out;
}

TEST(BatchChoice, ServesSmallMessagesFirstAndKeepsEachChannelsOrder) {
  struct Row {
    const char* what;
    Messages queued;
    std::size_t limit;
    std::vector<Messages> batches;
  } rows[] = {
      {"an echo queued behind two floods goes first",
       {{1, "AAAAAA"}, {2, "CCCCCC"}, {3, "e"}}, 8,
       {{{3, "e"}, {1, "AAAAAA"}}, {{2, "CCCCCC"}}}},
      {"the channels take turns, one message each",
       {{1, "a1"}, {1, "a2"}, {1, "a3"}, {2, "b1"}}, 100,
       {{{1, "a1"}, {2, "b1"}, {1, "a2"}, {1, "a3"}}}},
      {"a message larger than the limit goes alone, after the small one",
       {{1, "XXXXXXXXXXXX"}, {2, "y"}}, 8,
       {{{2, "y"}}, {{1, "XXXXXXXXXXXX"}}}},
      {"a channel's small message never passes its own big one",
       {{1, "AAAAAA"}, {1, "b"}, {2, "c"}}, 6,
       {{{2, "c"}}, {{1, "AAAAAA"}}, {{1, "b"}}}},
      {"an event waits for what was queued before it, and fences off what came after",
       {{1, "AAAAAA"}, {1, "BBBBBB"}, {E, "ev"}, {2, "e"}}, 8,
       {{{1, "AAAAAA"}}, {{1, "BBBBBB"}, {E, "ev"}}, {{2, "e"}}}},
      {"events keep their order and fill a batch like any message",
       {{E, "e1"}, {E, "e2"}, {1, "m"}, {E, "e3"}}, 100,
       {{{E, "e1"}, {E, "e2"}, {1, "m"}, {E, "e3"}}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(batches_of(row.queued, row.limit), row.batches);
  }
}

}  // namespace
}  // namespace zarn::framework
