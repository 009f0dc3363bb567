/*
 * Takes a snapshot of memory, session count and uptime, with nothing kept between calls but the
 * load-time start instant.
 */
#include "diagnostics/ProcessStats.hpp"

#include <unistd.h>

#include <fstream>

namespace zarn::diagnostics {
namespace {

// Initialised while the program loads, before main runs.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

}  // namespace

std::chrono::steady_clock::time_point program_start() { return kProgramStart; }

std::uint64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  // The second field of statm counts pages, not bytes: 25600 pages of 4096 bytes make 104857600,
  // which process_stats reports as 100 MiB.
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

ProcessStats process_stats(pty::PtySessions& terminals, std::chrono::steady_clock::time_point started) {
  ProcessStats stats;
  stats.rss_mb = static_cast<float>(static_cast<double>(resident_bytes()) / 1048576.0);
  stats.ptys = pty::session_count(terminals);
  auto elapsed = std::chrono::steady_clock::now() - started;
  // The cast truncates, so 59.9 seconds count as 59.
  stats.uptime_s = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
  return stats;
}

}  // namespace zarn::diagnostics
