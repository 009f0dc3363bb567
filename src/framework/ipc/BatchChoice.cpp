#include "framework/ipc/BatchChoice.hpp"

#include <algorithm>
#include <map>
#include <vector>

namespace zarn::framework {

namespace {

// The queue's positions of each channel's messages in [begin, end), by
// channel, the channel with the smallest oldest message first (the earlier
// one on a tie).
std::vector<std::vector<std::size_t>> channels_in(const std::deque<QueuedMessage>& queue, std::size_t begin,
                                                  std::size_t end) {
  std::map<std::int64_t, std::size_t> slot;
  std::vector<std::vector<std::size_t>> channels;
  for (std::size_t i = begin; i < end; ++i) {
    auto [it, added] = slot.try_emplace(queue[i].id, channels.size());
    if (added) channels.emplace_back();
    channels[it->second].push_back(i);
  }
  std::stable_sort(channels.begin(), channels.end(), [&](const auto& a, const auto& b) {
    return queue[a.front()].text.size() < queue[b.front()].text.size();
  });
  return channels;
}

}  // namespace

Batch choose_batch(std::deque<QueuedMessage>& queue, std::size_t limit) {
  std::vector<std::size_t> chosen;  // queue positions, in the batch's order
  std::size_t bytes = 0;
  auto fits = [&](std::size_t i) { return chosen.empty() || bytes + queue[i].text.size() <= limit; };
  auto choose = [&](std::size_t i) {
    chosen.push_back(i);
    bytes += queue[i].text.size();
  };

  std::size_t at = 0;
  while (at < queue.size()) {
    if (queue[at].id == kEventEntryId) {
      if (!fits(at)) break;
      choose(at++);
      continue;
    }
    // The channel messages up to the next event.
    std::size_t end = at;
    while (end < queue.size() && queue[end].id != kEventEntryId) ++end;
    auto channels = channels_in(queue, at, end);
    std::vector<std::size_t> next(channels.size(), 0);
    std::vector<bool> stopped(channels.size(), false);  // its next message did not fit
    std::size_t left = end - at;
    for (bool took = true; took;) {
      took = false;
      for (std::size_t c = 0; c < channels.size(); ++c) {
        if (stopped[c] || next[c] == channels[c].size()) continue;
        std::size_t i = channels[c][next[c]];
        if (!fits(i)) {
          stopped[c] = true;
          continue;
        }
        choose(i);
        ++next[c];
        --left;
        took = true;
      }
    }
    if (left > 0) break;  // the event after these waits for the rest of them
    at = end;
  }

  Batch batch;
  std::vector<bool> taken(queue.size(), false);
  for (auto i : chosen) {
    taken[i] = true;
    batch.ids.push_back(queue[i].id);
    batch.texts.push_back(std::move(queue[i].text));
    batch.kinds.push_back(queue[i].kind);
    batch.units.push_back(queue[i].units);
  }
  std::deque<QueuedMessage> rest;
  for (std::size_t i = 0; i < queue.size(); ++i)
    if (!taken[i]) rest.push_back(std::move(queue[i]));
  queue = std::move(rest);
  return batch;
}

}  // namespace zarn::framework
