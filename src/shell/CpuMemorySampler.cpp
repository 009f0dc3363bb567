/*
 * Turns the kernel's running CPU time counters into a busy percentage between two refreshes, and
 * its memory table into byte counts. Each half parses into locals and returns early on incomplete
 * input, so the stored figures change only after a full parse.
 */
#include "shell/CpuMemorySampler.hpp"

#include <fstream>
#include <sstream>
#include <string>

namespace zarn {

CpuMemorySampler::CpuMemorySampler(std::filesystem::path proc_dir) : proc_dir_(std::move(proc_dir)) { refresh(); }

void CpuMemorySampler::refresh() {
  refresh_cpu();
  refresh_memory();
}

void CpuMemorySampler::refresh_cpu() {
  std::ifstream stat(proc_dir_ / "stat");
  std::string line;
  // The trailing space picks the line summed over all cores, not "cpu0".
  if (!std::getline(stat, line) || !line.starts_with("cpu ")) return;
  std::istringstream fields(line.substr(4));
  // user nice system idle iowait irq softirq steal; guest time is already
  // counted in user, so the later columns are left out.
  std::uint64_t values[8] = {};
  for (auto& v : values)
    if (!(fields >> v)) return;
  std::uint64_t total = 0;
  for (auto v : values) total += v;
  std::uint64_t idle = values[3] + values[4];
  std::uint64_t busy = total - idle;

  if (have_cpu_sample_ && total > last_total_) {
    auto total_delta = static_cast<double>(total - last_total_);
    // A drop in busy time would wrap the unsigned subtraction, so it counts as 0. Total 1000 to
    // 1200 with busy 300 to 350 gives 50 / 200, or 25 percent.
    auto busy_delta = busy >= last_busy_ ? static_cast<double>(busy - last_busy_) : 0.0;
    cpu_usage_ = static_cast<float>(busy_delta / total_delta * 100.0);
  }
  // Stored even when the total fell, so the next refresh measures from the new counters.
  last_total_ = total;
  last_busy_ = busy;
  have_cpu_sample_ = true;
}

void CpuMemorySampler::refresh_memory() {
  std::ifstream meminfo(proc_dir_ / "meminfo");
  if (!meminfo) return;
  std::uint64_t total = 0, available = 0;
  bool have_total = false, have_available = false;
  std::string key;
  std::uint64_t kib;
  std::string unit;
  std::string line;
  while (std::getline(meminfo, line)) {
    std::istringstream fields(line);
    if (!(fields >> key >> kib)) continue;
    if (key == "MemTotal:") { total = kib * 1024; have_total = true; }
    else if (key == "MemAvailable:") { available = kib * 1024; have_available = true; }
  }
  // Both are replaced together, so a new total is not paired with an old available figure.
  if (!have_total || !have_available) return;
  total_memory_ = total;
  available_memory_ = available;
}

}  // namespace zarn
