// The pieces of the diagnostics: the timestamp, the plain log's lines and its
// one-time open, the figures and the report with the log's tail.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <regex>

#include "diagnostics/DiagnosticsReport.hpp"
#include "diagnostics/PlainLog.hpp"
#include "diagnostics/ProcessStats.hpp"
#include "diagnostics/UtcTimestamp.hpp"
#include "pty/PtySessions.hpp"
#include "support/ProcFs.hpp"

namespace zarn::diagnostics {
namespace {

using namespace std::chrono;
using testing::TempDir;

// The last row is a leap day one microsecond before midnight. Rounding would give
// 2024-03-01T00:00:00Z, so the fraction has to be dropped.
TEST(UtcTimestamp, WholeSecondsZeroPadded) {
  struct Row {
    sys_time<microseconds> at;
    const char* expected;
  } rows[] = {
      {sys_days{1970y / 1 / 1}, "1970-01-01T00:00:00Z"},
      {sys_days{2026y / 12 / 14} + 9h + 5min + 3s, "2026-12-14T09:05:03Z"},
      {sys_days{2024y / 2 / 29} + 23h + 59min + 59s + 999999us, "2024-02-29T23:59:59Z"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    // The rows count in microseconds, so they are cast to the system clock's own unit first.
    EXPECT_EQ(utc_timestamp(time_point_cast<system_clock::duration>(row.at)), row.expected);
  }
}

// The message is not escaped: one holding a line break spans two lines of the file, and the second
// has neither stamp nor level. An empty level still gets its brackets.
TEST(PlainLog, WritesTheCallersLevelUpperCasedAndTheMessageUnchanged) {
  TempDir dir;
  PlainLog log;
  log.open_once(dir.path() / "zarn.log");
  struct Row {
    const char* level;
    const char* message;
    const char* line;  // after the timestamp
  } rows[] = {
      {"error", "boom", " [ERROR] boom\n"},
      {"WARN", "loud", " [WARN] loud\n"},
      {"debug", "two\nlines", " [DEBUG] two\nlines\n"},
      {"", "no level", " [] no level\n"},
  };
  std::string expected;
  for (const auto& row : rows) {
    log.append(row.level, row.message);
    expected += row.line;
  }
  std::regex stamp("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z");
  EXPECT_EQ(std::regex_replace(testing::read_text(dir.path() / "zarn.log"), stamp, ""), expected);
}

// The second path could be opened without trouble, since its folder exists. That the log stays
// closed therefore shows that the first attempt is remembered even though it failed.
TEST(PlainLog, OpensOnceAndStaysUnavailableAfterAFailure) {
  TempDir dir;
  auto blocked = dir.write("not-a-folder", "");
  PlainLog log;
  log.open_once(blocked / "zarn.log");  // its parent is a file: the open fails
  EXPECT_FALSE(log.is_open());
  log.open_once(dir.path() / "zarn.log");  // never tried again
  // Appending to a log that never opened must do nothing: no crash, and no file made on the side.
  log.append("info", "dropped");
  EXPECT_FALSE(log.is_open());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "zarn.log"));
}

// Neither data nor only-data exists beforehand, so data/logs needs two levels created. The folder
// is made by the lookup itself, before anything is written.
TEST(FrontendLogPath, PrefersTheLogFolderAndCreatesIt) {
  TempDir dir;
  struct Row {
    const char* why;
    AppPaths paths;
    std::optional<std::filesystem::path> expected;
  } rows[] = {
      {"the log folder", {.data_dir = dir.path() / "data", .log_dir = dir.path() / "data/logs"},
       dir.path() / "data/logs/zarn.log"},
      {"the data folder without a log folder", {.data_dir = dir.path() / "only-data"}, dir.path() / "only-data/zarn.log"},
      {"neither", {}, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto path = frontend_log_path(row.paths);
    EXPECT_EQ(path, row.expected);
    // Without either folder there is no path, so there is no parent to look at.
    if (path) {
      EXPECT_TRUE(std::filesystem::is_directory(path->parent_path()));
    }
  }
}

TEST(LogTail, IsTheLastBytesOfTheFileDecodedLossily) {
  TempDir dir;
  // The file is 20000 bytes: 11806 of h, the two bytes E2 82, then AC and 8191 of t. The last 8192
  // bytes begin at AC, which alone is no valid UTF-8 and becomes the three bytes EF BF BD. The
  // text returned is thus 8194 bytes long, more than was read.
  std::string head(20000 - 8192, 'h');
  std::string tail = "\xAC" + std::string(8191, 't');  // the cut falls inside a euro sign
  auto file = dir.write("zarn.log", head.substr(0, head.size() - 2) + "\xE2\x82" + tail);
  auto read = read_log_tail(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, "\xEF\xBF\xBD" + std::string(8191, 't'));

  // A file shorter than the limit comes back whole. A missing one gives no value, which is
  // distinct from the empty text of an empty file.
  auto short_file = dir.write("short.log", "only this\n");
  EXPECT_EQ(read_log_tail(short_file), "only this\n");
  EXPECT_EQ(read_log_tail(dir.path() / "missing.log"), std::nullopt);
}

TEST(LogTail, ReadsOnlyTheTailOfAHugeFile) {
  TempDir dir;
  auto file = dir.path() / "zarn.log";
  {
    // A sparse 64 GiB file: reading all of it would take minutes.
    process::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_EQ(::ftruncate(fd.get(), off_t{64} << 30), 0);
    // Writing four bytes at four below the end fills the last bytes without growing the file. The
    // rest stays a hole that takes up no disk space.
    ASSERT_EQ(::pwrite(fd.get(), "end\n", 4, (off_t{64} << 30) - 4), 4);
  }
  auto started = steady_clock::now();
  auto read = read_log_tail(file);
  EXPECT_LT(steady_clock::now() - started, 1s);
  ASSERT_TRUE(read);
  // The hole reads as zero bytes, which are valid UTF-8 one by one, so decoding leaves the size
  // alone: 8188 zeros and the four bytes written.
  EXPECT_EQ(read->size(), 8192u);
  EXPECT_TRUE(read->ends_with("end\n"));
}

TEST(DiagnosticsReport, LinesInOrderThenTheTail) {
  TempDir dir;
  // 41.5 is exact in binary and lies midway between two whole numbers; the report must show 42, so
  // cutting off the fraction would fail.
  ProcessStats stats{.rss_mb = 41.5f, .ptys = 2, .uptime_s = 73};
  utsname system{};
  ::uname(&system);  // the build's architecture is the machine's here
  const std::string head =
      "Zarn 1.0.0\n"
      "OS:       linux " + std::string(system.machine) + "\n"
      "Process:  rss=42MB ptys=2 uptime=73s\n"
      "Time:     2026-12-14T09:05:03Z\n"
      "--- log tail ---\n";
  // No path and no file are different cases: the first leaves nothing after the heading, the
  // second puts a note there.
  struct Row {
    const char* why;
    std::optional<std::filesystem::path> file;
    std::string ending;
  } rows[] = {
      {"no log path", std::nullopt, ""},
      {"no file yet", dir.path() / "zarn.log", "(no log file yet)\n"},
      {"a file", dir.write("present.log", "a line\n"), "a line\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(diagnostics_report(stats, "2026-12-14T09:05:03Z", row.file), head + row.ending);
  }
}

TEST(ProcessStats, CountsSessionsAndWholeSeconds) {
  pty::PtySessions terminals;
  // The start lies 2.5 s back, which leaves half a second for the call itself before the count
  // would turn to 3.
  auto stats = process_stats(terminals, steady_clock::now() - 2500ms);
  EXPECT_EQ(stats.ptys, 0u);
  EXPECT_EQ(stats.uptime_s, 2u) << "the fraction is dropped";
  EXPECT_GT(stats.rss_mb, 0.5f);
  EXPECT_EQ(process_stats(terminals, steady_clock::now()).uptime_s, 0u);
}

}  // namespace
}  // namespace zarn::diagnostics
