// The health figures the performance overlay polls and the diagnostics
// report prints: resident memory, live terminal sessions and uptime.
#pragma once
#include <chrono>
#include <cstdint>

#include "pty/SessionQueries.hpp"

namespace zarn::diagnostics {

struct ProcessStats {
  float rss_mb = 0;  // resident memory in MiB; 0 when it cannot be read
  std::uint64_t ptys = 0;
  std::uint64_t uptime_s = 0;  // whole seconds since `started`
};

// The monotonic instant the program started (taken as it loads, before any
// event loop runs).
std::chrono::steady_clock::time_point program_start();

// Resident bytes of this process, or 0.
std::uint64_t resident_bytes();

ProcessStats process_stats(pty::PtySessions& terminals,
                           std::chrono::steady_clock::time_point started = program_start());

}  // namespace zarn::diagnostics
