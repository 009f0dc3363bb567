// Sessions on real terminals: the test plays the program on the terminal's
// other side to cut the output exactly where it wants, and real shells show
// the big output, pause and resume, and the end of a session.
#include <gtest/gtest.h>


#include <thread>

#include "framework/core/Log.hpp"
#include "pty/PtyLimits.hpp"
#include "pty/TerminalText.hpp"
#include "support/FakeChannel.hpp"
#include "support/ProcFs.hpp"
#include "PtyTestSupport.hpp"

namespace zarn::pty {
namespace {

using testing::FakeChannel;
using namespace std::chrono_literals;

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A program that only holds the terminal, so the test alone writes to it.
class HeldTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    bin.write_script("sh", "exec /bin/sleep 600\n");
    auto id = sessions.spawn({.shell = "sh", .env = std::map<std::string, std::string>{{"PATH", bin.path().string()}}},
                            nullptr);
    ASSERT_TRUE(id) << id.error().message();
    session_id = *id;
    slave = keeper.take();
    ASSERT_TRUE(slave);
  }
  void TearDown() override {
    sessions.kill(session_id);
    EXPECT_TRUE(sessions.wait_for_threads(10s));
  }

  void write_slave(std::string_view bytes) {
    ASSERT_EQ(::write(slave.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::size_t scrollback_size() { return sessions.find(session_id)->stream->scrollback_size(); }

  zarn::testing::TempDir bin;
  zarn::testing::SlaveKeeper keeper;
  PtySessions sessions{keeper.opener()};
  std::string session_id;
  process::UniqueFd slave;
};

using TerminalOutput = HeldTerminal;

TEST_F(TerminalOutput, CharactersCutAcrossReadsArriveWhole) {
  struct Row {
    const char* why;
    std::vector<std::string> reads;
  } rows[] = {
      {"ascii", {"ab", "cd"}},
      {"a CJK character cut 1/2", {"x\xE4", "\xB8\xAD"}},
      {"a CJK character cut 2/1", {"x\xE4\xB8", "\xAD"}},
      {"an emoji cut 1/3", {"x\xF0", "\x9F\x98\x80"}},
      {"an emoji cut 2/2", {"x\xF0\x9F", "\x98\x80"}},
      {"an emoji cut 3/1", {"x\xF0\x9F\x98", "\x80"}},
      {"an emoji over three reads", {"x\xF0", "\x9F", "\x98\x80y"}},
      {"invalid bytes are not held back", {"x\xFF", "\x80y"}},
      {"a held lead that turns out invalid", {"x\xE2", "z"}},
  };
  auto channel = std::make_shared<FakeChannel>();
  ASSERT_TRUE(sessions.attach(session_id, channel, false));
  std::string all;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    for (const auto& read : row.reads) {
      all += read;
      write_slave(read);
      // The reader has this read, and the flusher has sent all but an
      // unfinished last character.
      ASSERT_TRUE(zarn::testing::eventually([&] { return scrollback_size() == all.size(); }));
      auto whole = all.substr(0, complete_prefix_length(as_bytes(all)));
      ASSERT_TRUE(channel->wait_for_text([&](const std::string& t) { return t == whole; }, 5s))
          << "got " << channel->text();
    }
  }
  for (const auto& message : channel->messages()) {
    auto text = message.content();
    auto bytes = as_bytes(text);
    EXPECT_EQ(complete_prefix_length(bytes), bytes.size()) << "no message ends inside a character";
  }
}

TEST_F(TerminalOutput, PauseStopsReadingAndResumeLosesNothing) {
  auto channel = std::make_shared<FakeChannel>();
  ASSERT_TRUE(sessions.attach(session_id, channel, false));
  write_slave("before ");
  ASSERT_TRUE(channel->wait_for_text([](const std::string& t) { return t == "before "; }));
  ASSERT_TRUE(sessions.set_paused(session_id, true));
  ASSERT_TRUE(zarn::testing::eventually([&] { return sessions.find(session_id)->stream->paused(); }));
  // With the reader paused, the terminal fills up: a non-blocking writer on
  // the other side is refused once the kernel's buffer is full.
  ::fcntl(slave.get(), F_SETFL, O_NONBLOCK);
  std::string written;
  for (int i = 0; written.size() < (4u << 20); ++i) {
    std::string line = "line " + std::to_string(i) + "\n";
    ssize_t n = ::write(slave.get(), line.data(), line.size());
    if (n < 0) break;
    written.append(line, 0, static_cast<std::size_t>(n));
  }
  ASSERT_LT(written.size(), 4u << 20) << "nobody read the terminal while paused";
  EXPECT_LE(scrollback_size(), 7 + kReadSize) << "at most one read after the pause";
  ASSERT_TRUE(sessions.set_paused(session_id, false));
  EXPECT_TRUE(channel->wait_for_text([&](const std::string& t) { return t == "before " + written; }));
}

TEST_F(TerminalOutput, APageThatFallsBehindHoldsTheProgramBackAndLosesNothing) {
  auto channel = std::make_shared<FakeChannel>();
  ASSERT_TRUE(sessions.attach(session_id, channel, false));
  channel->set_backlog(kChannelBacklogLimit + 1);  // the page has not taken what it got
  ::fcntl(slave.get(), F_SETFL, O_NONBLOCK);
  std::string written;
  for (int i = 0; written.size() < (16u << 20); ++i) {
    std::string line = "line " + std::to_string(i) + "\n";
    ssize_t n = ::write(slave.get(), line.data(), line.size());
    if (n < 0) {
      // Refused: the terminal is full. Either the reader only fell behind (a
      // retry gets through once it reads) or it holds back for the page.
      zarn::testing::eventually([&] {
        n = ::write(slave.get(), line.data(), line.size());
        return n >= 0 || sessions.find(session_id)->stream->full();
      }, 20s);
      if (n < 0) break;
    }
    written.append(line, 0, static_cast<std::size_t>(n));
  }
  ASSERT_LT(written.size(), 16u << 20) << "the reader kept reading for a page that took nothing";
  EXPECT_GE(written.size(), kPendingLimit) << "held back before its limit";
  EXPECT_TRUE(channel->messages().empty()) << "nothing is sent while the page is behind";
  channel->set_backlog(0);
  EXPECT_TRUE(channel->wait_for_text([&](const std::string& t) { return t == written; }));
}

TEST_F(TerminalOutput, PauseOfAnEndedProgramDoesNotSpin) {
  auto channel = std::make_shared<FakeChannel>();
  ASSERT_TRUE(sessions.attach(session_id, channel, false));
  ASSERT_TRUE(sessions.set_paused(session_id, true));
  write_slave("last words");
  auto pid = zarn::testing::shell_pid(sessions, session_id);
  // The other side closes: the sleeping program and our duplicate.
  ::kill(pid, SIGKILL);
  slave.reset();
  // The terminal now reports a hang-up on every poll; a reader that kept
  // polling it while paused would wake thousands of times in this span.
  auto session = sessions.find(session_id);
  ASSERT_TRUE(session);
  auto wakeups = session->reader_wakeups.load();
  std::this_thread::sleep_for(100ms);  // the span under test, not a wait for an outcome
  EXPECT_LE(session->reader_wakeups.load() - wakeups, 3u) << "the hang-up, seen once";
  session.reset();
  ASSERT_TRUE(sessions.set_paused(session_id, false));
  EXPECT_TRUE(channel->wait_for_text([](const std::string& t) { return t == "last words"; }));
  EXPECT_TRUE(zarn::testing::eventually([&] { return sessions.find(session_id) == nullptr; }))
      << "the session ends once resumed";
}

// A terminal whose reads fail with an error other than the end of output.
class FailingReads final : public PtyMaster {
 public:
  explicit FailingReads(std::shared_ptr<PtyMaster> real) : real_(std::move(real)) {}
  int fd() const override { return real_->fd(); }
  ssize_t read(std::span<std::uint8_t>) override {
    errno = EINVAL;
    return -1;
  }
  ssize_t write(std::span<const std::uint8_t> bytes) override { return real_->write(bytes); }
  std::expected<void, std::string> resize(PtySize size) override { return real_->resize(size); }

 private:
  std::shared_ptr<PtyMaster> real_;
};

struct RecordingLog final : log::Backend {
  bool enabled(log::Level, std::string_view) const override { return true; }
  void write(log::Level level, std::string_view target, std::string_view message) override {
    std::lock_guard lock(mutex);
    lines.push_back(std::to_string(static_cast<int>(level)) + " " + std::string(target) + " " + std::string(message));
  }
  std::vector<std::string> copy() {
    std::lock_guard lock(mutex);
    return lines;
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

TEST(TerminalReadError, IsLoggedAndEndsTheSession) {
  auto recording = std::make_shared<RecordingLog>();
  log::install(recording);
  PtySessions sessions([](PtySize size) -> std::expected<PtyPair, int> {
    auto pair = open_pty(size);
    if (pair) pair->master = std::make_shared<FailingReads>(pair->master);
    return pair;
  });
  std::mutex mutex;
  std::condition_variable ended;
  std::string ended_id;
  auto id = sessions.spawn({.shell = "sh"}, [&](const std::string& which) {
    std::lock_guard lock(mutex);
    ended_id = which;
    ended.notify_all();
  });
  ASSERT_TRUE(id);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(ended.wait_for(lock, 5s, [&] { return !ended_id.empty(); }));
  }
  EXPECT_EQ(ended_id, *id);
  EXPECT_EQ(sessions.count(), 0u);
  EXPECT_EQ(recording->copy(),
            std::vector<std::string>{"2 zarnholt::pty read error on " + *id + ": Invalid argument (os error 22)"});
  EXPECT_TRUE(sessions.wait_for_threads(10s));
  log::install(nullptr);
}

}  // namespace
}  // namespace zarn::pty
