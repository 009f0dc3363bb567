// The managed record behind `detect_harness`: one sample of the process
// table, taken again only when it is more than 3 seconds old, so any number
// of panes polling cost at most one /proc walk per 3 seconds.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "harness/ProcessTable.hpp"

namespace zarn::harness {

class ProcessSnapshotCache {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Sampler = std::function<std::vector<ProcessRecord>()>;

  static constexpr std::chrono::seconds kMaxAge{3};
  // Ancestor steps per process; also ends a loop in a corrupt parent chain.
  static constexpr int kMaxDepth = 64;

  explicit ProcessSnapshotCache(Clock clock = std::chrono::steady_clock::now,
                                Sampler sampler = [] { return read_process_table(); });

  // The agent running anywhere below `shell` (the shell itself never counts),
  // taken from a sample at most kMaxAge old; none when no agent is found.
  std::optional<std::string> harness_below(std::uint32_t shell);

 private:
  void refresh_if_stale();

  Clock clock_;
  Sampler sampler_;
  std::mutex mutex_;  // guards every field below
  std::vector<ProcessRecord> snapshot_;
  std::unordered_map<std::uint32_t, std::optional<std::uint32_t>> parents_;
  std::optional<std::chrono::steady_clock::time_point> last_refresh_;
};

}  // namespace zarn::harness
