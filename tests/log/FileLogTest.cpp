// The file log end to end with an injected clock: lines land in the file of
// their UTC day, existing files are appended to, and the writer's queue
// drops instead of blocking when it is full.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

#include "log/DailyFileSink.hpp"
#include "log/FileLog.hpp"
#include "log/LogWriter.hpp"
#include "support/ProcFs.hpp"

namespace {

using namespace std::chrono;
using zarn::log::Level;
using zarn::log::TimePoint;
using zarn::testing::read_text;
using zarn::testing::TempDir;

TimePoint at(int y, unsigned m, unsigned d, int hh, int mm, int ss, int us) {
  return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss} + microseconds{us};
}

// Hands out the given instants one by one.
zarn::log::Clock clock_of(std::vector<TimePoint> times) {
  auto state = std::make_shared<std::pair<std::vector<TimePoint>, std::size_t>>(std::move(times), 0);
  return [state] { return state->first.at(state->second++); };
}

TEST(FileLog, MidnightStartsANewFileAndExistingFilesAreAppended) {
  TempDir tmp;
  tmp.write("zarn.log.2026-12-14", "an earlier line\n");
  auto before = at(2026, 12, 14, 23, 59, 59, 999999);
  auto after = at(2026, 12, 15, 0, 0, 0, 1);

  auto sink = zarn::log::DailyFileSink::open(tmp.path(), before);
  ASSERT_TRUE(sink.has_value()) << sink.error();
  {
    zarn::log::FileLog log(zarn::log::LevelFilter::default_filter(),
                           std::make_unique<zarn::log::LogWriter>(std::move(*sink)), clock_of({before, after, after}));
    log.write(Level::Info, "zarnholt::pty", "last of the day");
    log.write(Level::Warn, "zarnholt", "first of the next");
    log.write(Level::Error, "zarnholt::web", "second of the next");
    ASSERT_TRUE(log.flush(seconds(5)));
  }

  EXPECT_EQ(read_text(tmp.path() / "zarn.log.2026-12-14"),
            "an earlier line\n"
            "2026-12-14T23:59:59.999999Z  INFO zarnholt::pty: last of the day\n");
  EXPECT_EQ(read_text(tmp.path() / "zarn.log.2026-12-15"),
            "2026-12-15T00:00:00.000001Z  WARN zarnholt: first of the next\n"
            "2026-12-15T00:00:00.000001Z ERROR zarnholt::web: second of the next\n");
}

TEST(FileLog, ALateLineFromBeforeMidnightStaysInTheNewFile) {
  TempDir tmp;
  auto sink = zarn::log::DailyFileSink::open(tmp.path(), at(2026, 12, 14, 23, 0, 0, 0));
  ASSERT_TRUE(sink.has_value());
  (*sink)->write_line(at(2026, 12, 15, 0, 0, 0, 5), "new day\n");
  (*sink)->write_line(at(2026, 12, 14, 23, 59, 59, 999990), "stamped before, written after\n");

  EXPECT_EQ(read_text(tmp.path() / "zarn.log.2026-12-15"), "new day\nstamped before, written after\n");
  EXPECT_EQ(read_text(tmp.path() / "zarn.log.2026-12-14"), "");
}

TEST(FileLog, OpeningInAMissingFolderFails) {
  TempDir tmp;
  auto sink = zarn::log::DailyFileSink::open(tmp.path() / "missing", system_clock::now());
  ASSERT_FALSE(sink.has_value());
  EXPECT_NE(sink.error().find("No such file or directory"), std::string::npos) << sink.error();
}

// A sink whose first write waits until the test opens the gate.
class GatedSink : public zarn::log::LineSink {
 public:
  explicit GatedSink(std::shared_future<void> gate) : gate_(std::move(gate)) {}
  void write_line(TimePoint, std::string_view line) override {
    gate_.wait();
    std::lock_guard lock(mutex_);
    lines.emplace_back(line);
  }
  std::mutex mutex_;
  std::vector<std::string> lines;

 private:
  std::shared_future<void> gate_;
};

TEST(LogWriter, AStalledWriterMakesPushesDropInsteadOfWait) {
  std::promise<void> open_gate;
  auto sink = std::make_unique<GatedSink>(open_gate.get_future().share());
  auto* lines = sink.get();
  zarn::log::LogWriter writer(std::move(sink), 4);

  // All pushes must return while the writer is stuck in the file.
  auto pushes = std::async(std::launch::async, [&] {
    int accepted = 0;
    for (int i = 0; i < 100; ++i) accepted += writer.push(system_clock::now(), "line " + std::to_string(i)) ? 1 : 0;
    return accepted;
  });
  ASSERT_EQ(pushes.wait_for(seconds(10)), std::future_status::ready) << "a push waited for the stalled writer";
  EXPECT_EQ(pushes.get(), 4);  // the line in the writer's hands counts against the bound
  EXPECT_EQ(writer.dropped(), 96u);

  // The bound of a flush holds while the writer is stuck.
  auto started = steady_clock::now();
  EXPECT_FALSE(writer.flush(milliseconds(50)));
  EXPECT_GE(steady_clock::now() - started, milliseconds(50));

  open_gate.set_value();
  ASSERT_TRUE(writer.flush(seconds(5)));
  std::lock_guard lock(lines->mutex_);
  EXPECT_EQ(lines->lines, (std::vector<std::string>{"line 0", "line 1", "line 2", "line 3"}));

  // Once drained the queue takes lines again.
  EXPECT_TRUE(writer.push(system_clock::now(), "after"));
}

TEST(LogWriter, DestructionWritesWhatIsStillQueued) {
  TempDir tmp;
  auto sink = zarn::log::DailyFileSink::open(tmp.path(), at(2026, 1, 2, 3, 4, 5, 6));
  ASSERT_TRUE(sink.has_value());
  {
    zarn::log::LogWriter writer(std::move(*sink));
    for (int i = 0; i < 1000; ++i) writer.push(at(2026, 1, 2, 3, 4, 5, 6), std::to_string(i) + "\n");
  }
  auto text = read_text(tmp.path() / "zarn.log.2026-01-02");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1000);
  EXPECT_TRUE(text.ends_with("\n999\n"));
}

}  // namespace
