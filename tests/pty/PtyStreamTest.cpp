// The output stream with its real flusher thread and a recording channel:
// scrollback limits, detached output, batching, failed sends, replay on
// attach and the end of the stream.
#include <gtest/gtest.h>

#include <thread>

#include "pty/PtyLimits.hpp"
#include "pty/PtyStream.hpp"
#include "support/Eventually.hpp"
#include "support/FakeChannel.hpp"

namespace zarn::pty {
namespace {

using testing::FakeChannel;
using namespace std::chrono_literals;

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A stream with its flusher running; the flusher must end once the stream is
// closed (the destructor joins it, so a flusher that never ends hangs the test).
class StreamFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    flusher = std::thread([this] { stream->flush_loop("s1"); });
  }
  void TearDown() override {
    stream->close();
    flusher.join();
  }
  void append(std::string_view text) { stream->append_output(as_bytes(text)); }
  // As the reader thread appends what it read.
  void read(std::string_view text) { stream->append_and_send_if_quiet(as_bytes(text), "s1"); }
  std::shared_ptr<FakeChannel> attach_quiet() {
    auto channel = std::make_shared<FakeChannel>();
    stream->attach(channel, false);
    EXPECT_TRUE(zarn::testing::eventually([&] { return stream->flusher_idle(); }));
    return channel;
  }

  std::shared_ptr<WakeFd> wake = std::make_shared<WakeFd>();
  std::shared_ptr<PtyStream> stream = std::make_shared<PtyStream>(wake);
  std::thread flusher;
};

using PtyStreamFlow = StreamFixture;

TEST_F(PtyStreamFlow, ScrollbackIsCutOnlyAboveItsLimit) {
  std::string chunk(8192, 'a');
  for (std::size_t total = 0; total < kScrollbackLimit; total += chunk.size()) append(chunk);
  EXPECT_EQ(stream->scrollback_size(), kScrollbackLimit) << "exactly the limit is kept whole";
  append("z");
  EXPECT_EQ(stream->scrollback_size(), kScrollbackKeep);
  EXPECT_EQ(stream->scrollback_text(std::nullopt), std::string(kScrollbackKeep - 1, 'a') + "z") << "the newest bytes";
  append("yy");
  EXPECT_EQ(stream->scrollback_size(), kScrollbackKeep + 2) << "it grows again from there";
}

TEST_F(PtyStreamFlow, ScrollbackTail) {
  append("abc\xE2\x82\xAC");
  struct Row {
    const char* why;
    std::optional<std::uint64_t> tail;
    std::string expected;
  } rows[] = {
      {"absent is everything", std::nullopt, "abc\xE2\x82\xAC"},
      {"zero is everything", 0, "abc\xE2\x82\xAC"},
      {"as long as the scrollback is everything", 6, "abc\xE2\x82\xAC"},
      {"longer is everything", 100, "abc\xE2\x82\xAC"},
      {"the last character", 3, "\xE2\x82\xAC"},
      {"a cut inside the euro sign shows replacements", 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(stream->scrollback_text(row.tail), row.expected);
  }
}

TEST_F(PtyStreamFlow, DetachedOutputKeepsTheNewestBytesForTheNextChannel) {
  std::string older(600000, 'o');
  std::string newer(424288, 'n');  // together 1,024,288 bytes
  append(older);
  append(newer);
  auto channel = std::make_shared<FakeChannel>();
  stream->attach(channel, false);
  ASSERT_TRUE(channel->wait_for_text([](const std::string& t) { return t.size() >= kDetachedLimit; }));
  auto first = channel->messages().front().content();
  EXPECT_EQ(first, std::string(100000, 'o') + newer) << "the first batch is the newest 524,288 bytes";
}

TEST_F(PtyStreamFlow, ABacklogGoesOutInBoundedMessagesWithCharactersWhole) {
  auto channel = std::make_shared<FakeChannel>();
  stream->attach(channel, false);
  channel->hold(true);  // the page is slow: output piles up behind the first message
  append("x");
  ASSERT_TRUE(channel->wait_for_attempts(1));
  std::string backlog;
  while (backlog.size() < 3 * kBatchLimit) backlog += "ab\xE2\x82\xAC";  // a character straddles every limit
  append(backlog);
  channel->hold(false);
  ASSERT_TRUE(channel->wait_for_text([&](const std::string& t) { return t.size() == 1 + backlog.size(); }));
  EXPECT_EQ(channel->text(), "x" + backlog);
  for (const auto& message : channel->messages()) {
    auto text = message.content();
    EXPECT_LE(text.size(), kBatchLimit) << "no message beyond the batch limit";
  }
}

TEST_F(PtyStreamFlow, AnUnfinishedCharacterWaitsWithoutWakingTheFlusher) {
  auto channel = std::make_shared<FakeChannel>();
  stream->attach(channel, false);
  append("a\xE2\x82");
  ASSERT_TRUE(channel->wait_for_text([](const std::string& t) { return t == "a"; }));
  auto wakeups = stream->flusher_wakeups();
  // The span a spinning flusher would wake in ten times; not a wait for an outcome.
  std::this_thread::sleep_for(50ms);
  EXPECT_LE(stream->flusher_wakeups() - wakeups, 1u);
  append("\xAC!");
  EXPECT_TRUE(channel->wait_for_text([](const std::string& t) { return t == "a\xE2\x82\xAC!"; }));
}

// A key's echo: the reader sends a read after a quiet window itself, with no
// flusher wake-up; what comes inside the window still waits for the flusher.
TEST_F(PtyStreamFlow, AReadAfterAQuietWindowGoesOutOnTheReadersThread) {
  auto channel = attach_quiet();
  auto wakeups = stream->flusher_wakeups();
  auto started = SendPacer::Clock::now();
  read("a\xE2\x82");
  auto sent = channel->messages();
  ASSERT_EQ(sent.size(), 1u) << "sent before the read returned";
  EXPECT_EQ(sent[0].content(), "a") << "the unfinished character stays";
  EXPECT_EQ(sent[0].sender, std::this_thread::get_id());
  EXPECT_EQ(stream->flusher_wakeups(), wakeups) << "the flusher was not woken";

  read("\xAC!");
  bool inside_window = SendPacer::Clock::now() - started < kBatchWindow;
  ASSERT_TRUE(channel->wait_for_text([](const std::string& t) { return t == "a\xE2\x82\xAC!"; })) << channel->text();
  sent = channel->messages();
  ASSERT_EQ(sent.size(), 2u);
  // A test thread held up for a whole window made the second read quiet too.
  if (inside_window) {
    EXPECT_NE(sent[1].sender, std::this_thread::get_id()) << "inside the window the flusher sends";
    EXPECT_GE(sent[1].at - sent[0].at, kBatchWindow - 1ms) << "not before the window ends";
  }
}

TEST_F(PtyStreamFlow, AReaderLeavesOutputForAPageThatFellBehindToTheFlusher) {
  auto channel = attach_quiet();
  channel->set_backlog(kChannelBacklogLimit + 1);
  read("held");
  EXPECT_TRUE(channel->messages().empty()) << "nothing goes to a page that has not taken what it got";
  channel->set_backlog(0);
  EXPECT_TRUE(channel->wait_for_text([](const std::string& t) { return t == "held"; }));
}

TEST_F(PtyStreamFlow, OutputGoesAsTheTerminalsBytesUnchanged) {
  auto channel = std::make_shared<FakeChannel>();
  stream->attach(channel, false);
  std::string_view raw("a\0b\x1b[1m\"q\" \\ \xFF\0", 15);
  append(raw);
  EXPECT_TRUE(channel->wait_for_text([&](const std::string& t) { return t == raw; })) << channel->text();
  for (const auto& message : channel->messages()) EXPECT_TRUE(message.bytes);
}

TEST_F(PtyStreamFlow, CloseSendsWhatIsPendingIncludingAnUnfinishedCharacter) {
  auto channel = std::make_shared<FakeChannel>();
  stream->attach(channel, false);
  channel->hold(true);  // keep the first batch in flight so the rest is pending at the close
  append("first ");
  ASSERT_TRUE(channel->wait_for_attempts(1));
  append("ok\xE2\x82");
  stream->close();
  channel->hold(false);
  flusher.join();
  flusher = std::thread([] {});
  EXPECT_EQ(channel->text(), "first ok\xE2\x82") << "the page's decoder shows the cut character as a replacement";
}

TEST_F(PtyStreamFlow, TheEndIsToldOnceThePageHasTheLastByte) {
  auto channel = std::make_shared<FakeChannel>();
  stream->attach(channel, false);
  channel->hold(true);
  append("first ");
  ASSERT_TRUE(channel->wait_for_attempts(1));
  append("last");
  bool told = false;
  stream->when_delivered([&] { told = true; });
  stream->close();
  channel->hold(false);
  flusher.join();
  flusher = std::thread([] {});
  EXPECT_EQ(channel->text(), "first last");
  EXPECT_TRUE(channel->ended());
  EXPECT_FALSE(told) << "not before the page has the last byte";
  channel->deliver_end();
  EXPECT_TRUE(told);
  bool later = false;
  stream->when_delivered([&] { later = true; });
  EXPECT_TRUE(later) << "asked once all is delivered: at once";
}

TEST_F(PtyStreamFlow, AFailedSendDetachesAndTheNextChannelGetsTheBacklog) {
  auto gone = std::make_shared<FakeChannel>(1);
  gone->set_failing(true);
  stream->attach(gone, false);
  append("lost ");
  ASSERT_TRUE(gone->wait_for_attempts(1));
  append("kept");
  auto next = std::make_shared<FakeChannel>(2);
  stream->attach(next, false);
  EXPECT_TRUE(next->wait_for_text([](const std::string& t) { return t == "kept"; }));
  EXPECT_EQ(gone->attempts(), 1u) << "a dropped channel gets no further sends";
}

TEST_F(PtyStreamFlow, AnAttachRacingAFailedSendKeepsItsChannel) {
  auto gone = std::make_shared<FakeChannel>(1);
  gone->set_failing(true);
  gone->hold(true);
  stream->attach(gone, false);
  append("x");
  ASSERT_TRUE(gone->wait_for_attempts(1));  // the send is in flight
  auto next = std::make_shared<FakeChannel>(2);
  std::thread attacher([&] { stream->attach(next, false); });
  gone->hold(false);  // the send fails now, around the attach
  attacher.join();
  append("after");
  EXPECT_TRUE(next->wait_contains("after"));
}

TEST_F(PtyStreamFlow, ReplayingAttachSendsEachByteOnce) {
  auto first = std::make_shared<FakeChannel>(1);
  stream->attach(first, false);
  append("one ");
  ASSERT_TRUE(first->wait_for_text([](const std::string& t) { return t == "one "; }));
  first->set_failing(true);
  append("two ");  // the pane went away: this fails and detaches
  ASSERT_TRUE(first->wait_for_attempts(2));
  append("three \xE2\x82");  // detached, and the scrollback ends inside a character

  auto again = std::make_shared<FakeChannel>(1);
  stream->attach(again, true);
  append("\xAC four");
  ASSERT_TRUE(again->wait_contains("four"));
  EXPECT_EQ(again->text(), "one two three \xE2\x82\xAC four");
  EXPECT_EQ(again->messages().front().content(), "one two three ")
      << "the scrollback comes first, in one message";
}

TEST_F(PtyStreamFlow, AttachClearsPause) {
  stream->set_paused(true);
  EXPECT_TRUE(stream->paused());
  stream->attach(std::make_shared<FakeChannel>(), false);
  EXPECT_FALSE(stream->paused());
}

}  // namespace
}  // namespace zarn::pty
