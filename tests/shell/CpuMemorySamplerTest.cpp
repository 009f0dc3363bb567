// CPU and memory figures from /proc files: fixtures give exact figures, and
// the real /proc gives figures in range.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/CpuMemorySampler.hpp"
#include "support/ProcFs.hpp"

namespace {

using zarn::testing::TempDir;

// Each case writes its own stat and meminfo into a temporary directory, builds a sampler on it,
// then rewrites files and calls refresh() for the next figures. The files must exist before the
// sampler is built, because construction takes the baseline that the first refresh is measured
// against. MemFree and MemAvailable differ so that reading the wrong one shows.
const char* kMeminfo =
    "MemTotal:        1000000 kB\n"
    "MemFree:          100000 kB\n"
    "MemAvailable:     250000 kB\n";

TEST(CpuMemorySampler, UsageBetweenTwoSamples) {
  struct Row {
    const char* why;
    const char* first;
    const char* second;
    float expected;
  };
  // In the first row the columns sum to 1000, then 1100: 100 jiffies passed, idle took 40 and
  // iowait 10, so 50 were busy. Counting the guest columns in the third row would give 150 of 200,
  // or 75%.
  const Row rows[] = {
      {"busy share of the jiffies that passed; iowait counts as idle",
       "cpu  100 0 100 700 100 0 0 0 0 0\n",
       "cpu  130 0 120 740 110 0 0 0 0 0\n", 50.0f},
      {"nice, irq, softirq and steal are busy time",
       "cpu  0 0 0 0 0 0 0 0 0 0\n",
       "cpu  0 10 0 60 0 10 10 10 0 0\n", 40.0f},
      {"guest columns are already inside user and are not counted twice",
       "cpu  0 0 0 0 0 0 0 0 0 0\n",
       "cpu  50 0 0 50 0 0 0 0 50 50\n", 50.0f},
      {"no jiffies between samples keeps the figure instead of dividing by zero",
       "cpu  100 0 100 700 100 0 0 0 0 0\n",
       "cpu  100 0 100 700 100 0 0 0 0 0\n", 0.0f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    TempDir proc;
    proc.write("meminfo", kMeminfo);
    proc.write("stat", std::string(row.first) + "cpu0 1 2 3 4 5 6 7 8 9 10\n");
    zarn::CpuMemorySampler sampler(proc.path());
    EXPECT_EQ(sampler.cpu_usage(), 0.0f);  // one sample says nothing yet
    proc.write("stat", row.second);
    sampler.refresh();
    EXPECT_FLOAT_EQ(sampler.cpu_usage(), row.expected);
    EXPECT_EQ(sampler.total_memory_bytes(), 1000000ull * 1024);
    EXPECT_EQ(sampler.available_memory_bytes(), 250000ull * 1024);
  }
}

// A figure of 25 shows that the second refresh keeps the value; starting from 0, keeping and
// resetting would look the same.
TEST(CpuMemorySampler, AnIdleSpellKeepsTheLastFigure) {
  TempDir proc;
  proc.write("meminfo", kMeminfo);
  proc.write("stat", "cpu  0 0 0 0 0 0 0 0 0 0\n");
  zarn::CpuMemorySampler sampler(proc.path());
  proc.write("stat", "cpu  25 0 0 75 0 0 0 0 0 0\n");
  sampler.refresh();
  sampler.refresh();  // same file: no time passed
  EXPECT_FLOAT_EQ(sampler.cpu_usage(), 25.0f);
}

TEST(CpuMemorySampler, UnreadableFilesLeaveTheFiguresAlone) {
  TempDir proc;
  proc.write("meminfo", kMeminfo);
  proc.write("stat", "cpu  0 0 0 0 0 0 0 0 0 0\n");
  zarn::CpuMemorySampler sampler(proc.path());
  proc.write("stat", "garbage\n");
  // Accepting the total on its own would turn it into 5120 bytes.
  proc.write("meminfo", "MemTotal: 5 kB\n");  // no MemAvailable: not a usable reading
  sampler.refresh();
  EXPECT_EQ(sampler.cpu_usage(), 0.0f);
  EXPECT_EQ(sampler.total_memory_bytes(), 1000000ull * 1024);
}

// Both bounds are inclusive, since the refresh may come before a single jiffy has passed.
TEST(CpuMemorySampler, RealProcGivesFiguresInRange) {
  zarn::CpuMemorySampler sampler;
  sampler.refresh();
  EXPECT_TRUE(std::isfinite(sampler.cpu_usage()));
  EXPECT_GE(sampler.cpu_usage(), 0.0f);
  EXPECT_LE(sampler.cpu_usage(), 100.0f);
  EXPECT_GT(sampler.total_memory_bytes(), 0u);
  EXPECT_LE(sampler.available_memory_bytes(), sampler.total_memory_bytes());
}

}  // namespace
