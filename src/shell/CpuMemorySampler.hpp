// Global CPU usage and memory figures of the machine, read from /proc/stat
// and /proc/meminfo. CPU usage is a difference between two samples, so the
// first sample is taken when the sampler is created and every refresh
// measures the time since the previous one.
#pragma once
#include <cstdint>
#include <filesystem>

namespace zarn {

class CpuMemorySampler {
 public:
  // `proc_dir` is "/proc" except in tests.
  explicit CpuMemorySampler(std::filesystem::path proc_dir = "/proc");

  // Reads both files again. A file that cannot be read leaves its figures as
  // they were.
  void refresh();

  // Percent over all cores since the previous refresh. When no CPU time
  // passed between two samples the last figure is kept (never 0/0).
  float cpu_usage() const { return cpu_usage_; }
  std::uint64_t total_memory_bytes() const { return total_memory_; }
  std::uint64_t available_memory_bytes() const { return available_memory_; }

 private:
  void refresh_cpu();
  void refresh_memory();

  std::filesystem::path proc_dir_;
  bool have_cpu_sample_ = false;
  std::uint64_t last_busy_ = 0;
  std::uint64_t last_total_ = 0;
  float cpu_usage_ = 0.0f;
  std::uint64_t total_memory_ = 0;
  std::uint64_t available_memory_ = 0;
};

}  // namespace zarn
