/*
 * Keeps a process sample with a pid-to-parent map and climbs that map to find agents below a
 * shell.
 */
#include "harness/ProcessSnapshotCache.hpp"

#include "harness/HarnessPatterns.hpp"

namespace zarn::harness {

ProcessSnapshotCache::ProcessSnapshotCache(Clock clock, Sampler sampler)
    : clock_(std::move(clock)), sampler_(std::move(sampler)) {}

void ProcessSnapshotCache::refresh_if_stale() {
  std::lock_guard lock(mutex_);
  auto now = clock_();
  // A sample exactly 3 seconds old is still used. If the sampler throws, last_refresh_ stays
  // unchanged and the next call tries again.
  if (last_refresh_ && now - *last_refresh_ <= kMaxAge) return;
  snapshot_ = sampler_();
  parents_.clear();
  for (const auto& record : snapshot_) parents_[record.pid] = record.parent;
  last_refresh_ = now;
}

std::optional<std::string> ProcessSnapshotCache::harness_below(std::uint32_t shell) {
  // Must come before the lock below: refresh_if_stale takes the same non-recursive mutex.
  refresh_if_stale();
  std::lock_guard lock(mutex_);
  // With parents 30 -> 20 -> 10 and shell 10, process 30 matches on the second step. A missing
  // parent ends the climb.
  auto descends_from_shell = [&](const ProcessRecord& record) {
    std::optional<std::uint32_t> step = record.pid;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
      auto found = parents_.find(*step);
      if (found == parents_.end() || !found->second) return false;
      step = found->second;
      if (*step == shell) return true;
    }
    return false;
  };
  for (const auto& record : snapshot_) {
    if (record.pid == shell || !descends_from_shell(record)) continue;
    if (auto id = match_harness(record.line)) return std::string(*id);
  }
  return std::nullopt;
}

}  // namespace zarn::harness
