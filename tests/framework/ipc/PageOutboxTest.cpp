// What reaches a page: everything sent before the main loop gets round to it
// goes in one batch, nothing large goes while the page is busy with a batch
// (small messages cross over in a second one),
// each channel keeps its order across threads, and a channel stops working
// once its page is gone or the page dropped it. On a fake clock: a batch
// after a quiet window goes at once, and continuous output makes at most one
// batch per window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "framework/ipc/BatchEncoding.hpp"
#include "framework/ipc/PageOutbox.hpp"

namespace zarn::framework {
namespace {

// Keeps a batch together with its unanswered callback, so a test can play the page and answer
// late, twice or out of order.
struct SentBatch {
  Batch batch;
  BatchDone done;
};

// The sink only records what it is given. Nothing is sent until a test runs the main loop, and a
// batch stays with the page until the test calls its done.
class Outbox : public ::testing::Test {
 protected:
  std::shared_ptr<ManualMainThread> main = std::make_shared<ManualMainThread>();
  // Declared before the outbox because the sink appends to it through the captured fixture.
  std::vector<SentBatch> sent;
  std::shared_ptr<PageOutbox> outbox = PageOutbox::create(
      main, "page-1", [this](const std::string& page, Batch batch, BatchDone done) {
        EXPECT_EQ(page, "page-1");
        sent.push_back({std::move(batch), std::move(done)});
      });
  PageChannels channels{outbox};
};

TEST_F(Outbox, CoalescesOneBatchPerTurnAndWaitsForThePage) {
  auto a = channels.open(1);
  auto b = channels.open(2);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->send("\"a1\""));
  EXPECT_TRUE(b->send("\"b1\""));
  EXPECT_TRUE(a->send("\"a2\""));
  EXPECT_TRUE(sent.empty()) << "nothing goes out before the main loop runs";
  main->run_pending();
  ASSERT_EQ(sent.size(), 1u) << "three sends, one call into the page";
  // ids and texts run in parallel: texts[i] belongs to channel ids[i], and a channel appears once
  // per message, so channel 1 is listed twice.
  EXPECT_EQ(sent[0].batch.ids, (std::vector<std::int64_t>{1, 2, 1}));
  EXPECT_EQ(sent[0].batch.texts, (std::vector<std::string>{"\"a1\"", "\"b1\"", "\"a2\""}));

  // One byte over the crossing limit, the smallest size that has to wait while another batch is
  // unanswered.
  const std::string big(kCrossingBatchBytes + 1, 'x');
  EXPECT_TRUE(a->send(big));
  main->run_pending();
  EXPECT_EQ(sent.size(), 1u) << "a large message waits until the page has taken the first batch";
  // Sent after the large message yet delivered before it. Order is kept within a channel, not
  // between channels, so b may overtake a.
  EXPECT_TRUE(b->send("\"b2\""));
  main->run_pending();
  ASSERT_EQ(sent.size(), 2u) << "a small one crosses over";
  EXPECT_EQ(sent[1].batch.texts, (std::vector<std::string>{"\"b2\""})) << "alone, without the large one";
  // Both earlier batches are still unanswered here, so even a small message has to wait.
  EXPECT_TRUE(b->send("\"b3\""));
  main->run_pending();
  EXPECT_EQ(sent.size(), 2u) << "never more than two batches with the page";
  // The second batch is answered before the first, so an answer has to free its own batch and not
  // simply the oldest one.
  sent[1].done(true, {});
  main->run_pending();
  ASSERT_EQ(sent.size(), 3u) << "the crossing batch taken makes room for another small one";
  EXPECT_EQ(sent[2].batch.texts, (std::vector<std::string>{"\"b3\""}));
  sent[0].done(true, {});
  // The first batch held 4 + 4 bytes of channel a. Subtracting them again on the second answer
  // would leave the backlog 8 bytes short of the large message.
  sent[0].done(true, {});
  EXPECT_EQ(a->backlog_bytes(), big.size()) << "a batch answered twice counts once";
  main->run_pending();
  EXPECT_EQ(sent.size(), 3u) << "the page still has the second small batch";
  sent[2].done(true, {});
  main->run_pending();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[3].batch.texts, (std::vector<std::string>{big}));
}

// With a limit of 64 bytes, two 40-byte messages (80) never share a batch, so the floods drain one
// message at a time. The 6-byte echo still fits beside one of them (46).
TEST(OutboxLimit, AnEchoSentDuringAFloodGoesInTheVeryNextBatch) {
  auto main = std::make_shared<ManualMainThread>();
  std::vector<SentBatch> sent;
  constexpr std::size_t kLimit = 64;
  auto outbox = PageOutbox::create(
      main, "page-1", [&](const std::string&, Batch batch, BatchDone done) { sent.push_back({std::move(batch), std::move(done)}); },
      kLimit);
  PageChannels channels{outbox};
  auto flood = channels.open(1);
  auto other_flood = channels.open(2);
  auto typing = channels.open(3);
  const std::string big(40, 'x');
  for (int i = 0; i < 4; ++i) {
    flood->send(big);
    other_flood->send(big);
  }
  main->run_pending();
  ASSERT_EQ(sent.size(), 1u);
  typing->send("\"echo\"");
  // Answered before the main loop runs again, so the echo does not leave as a crossing batch. It
  // has to compete with the floods' queued messages for the next ordinary one.
  sent[0].done(true, {});
  main->run_pending();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].batch.ids.front(), 3) << "the echo does not wait behind the floods' backlog";
  // Plays a page that answers the newest batch each turn, until nothing is pending.
  while (outbox->pending() > 0) {
    sent.back().done(true, {});
    main->run_pending();
  }
  // Counts messages over all batches: four from each flood and one echo make 9, so a lost or
  // repeated message shows up here.
  std::size_t total = 0;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    std::size_t bytes = 0;
    for (const auto& text : sent[i].batch.texts) bytes += text.size();
    EXPECT_LE(bytes, kLimit) << "batch " << i;
    total += sent[i].batch.ids.size();
  }
  EXPECT_EQ(total, 9u) << "both floods got through whole";
}

// The quotes count as bytes: a holds 6 and then 4 more, b holds 3. The first answer removes 6 from
// a and 3 from b, leaving a's 4 that were queued after that batch left.
TEST_F(Outbox, CountsEachChannelsBytesUntilThePageTakesThem) {
  auto a = channels.open(1);
  auto b = channels.open(2);
  a->send("\"1234\"");
  b->send("\"x\"");
  EXPECT_EQ(a->backlog_bytes(), 6u);
  main->run_pending();
  a->send("\"56\"");
  EXPECT_EQ(a->backlog_bytes(), 10u) << "in flight and queued both count";
  EXPECT_EQ(b->backlog_bytes(), 3u);
  sent[0].done(true, {});
  EXPECT_EQ(a->backlog_bytes(), 4u) << "only what the page took is gone";
  EXPECT_EQ(b->backlog_bytes(), 0u);
  main->run_pending();
  // A failed answer clears the backlog too, although the page never took those 4 bytes. Otherwise
  // a sender waiting for its backlog to shrink would wait for a page that is gone.
  sent[1].done(false, {});
  EXPECT_EQ(a->backlog_bytes(), 0u) << "a page that is gone holds nothing back";
}

// The texts are mended and counted as they are sent, so the batch the main
// thread hands the page already carries each one's length in the page's
// units; the bytes held back are those of the mended text.
TEST_F(Outbox, SentTextIsMendedAndCountedForThePage) {
  // The explicit length of 13 keeps the embedded NUL, where a plain C string would stop. The two
  // bad bytes, 0xFF and NUL, grow from 1 to 3 bytes each: 11 + 6 = 17.
  auto a = channels.open(1);
  auto b = channels.open(2);
  a->send_text(std::string("ok \xF0\x9F\x98\x80 \xFF\0end", 13));
  b->send("\"\xC3\xA9\"");
  EXPECT_EQ(a->backlog_bytes(), 17u) << "two bad bytes became two three-byte replacements";
  main->run_pending();
  ASSERT_EQ(sent.size(), 1u);
  auto encoded = encode_batch(sent[0].batch);
  // Lengths are in UTF-16 units: the quoted é is 3, and the text is 3 + 2 (the emoji's surrogate
  // pair) + 1 + 2 + 3 = 11. Only the entry from send_text has a third element. Channel 2 comes
  // first although it sent second, and the body follows the same order.
  EXPECT_EQ(encoded.header, "[[2,3],[1,11,1]]");
  // The literal is split before "end" because the e would otherwise be read as another digit of
  // the hex escape.
  EXPECT_EQ(encoded.body, "\"\xC3\xA9\"ok \xF0\x9F\x98\x80 \xEF\xBF\xBD\xEF\xBF\xBD" "end");
}

// A sender held back by its backlog hears when the page takes some of it,
// instead of polling.
TEST_F(Outbox, TellsAChannelWhenThePageTakesItsMessages) {
  auto a = channels.open(1);
  auto b = channels.open(2);
  int a_told = 0;
  int b_told = 0;
  a->on_taken([&] { ++a_told; });
  b->on_taken([&] { ++b_told; });
  a->send("\"a1\"");
  main->run_pending();
  // The first batch is still unanswered, so this small message crosses over in a batch of its own.
  // That gives each channel a separate batch to answer.
  b->send("\"b1\"");
  main->run_pending();
  ASSERT_EQ(sent.size(), 2u);
  sent[0].done(true, {});
  EXPECT_EQ(a_told, 1) << "its batch was taken";
  EXPECT_EQ(b_told, 0) << "a batch without its messages";
  sent[0].done(true, {});
  EXPECT_EQ(a_told, 1) << "a batch answered twice tells once";

  auto again = channels.open(2);  // the same channel, opened a second time
  int again_told = 0;
  again->on_taken([&] { ++again_told; });
  // b's message is still with the page when its handle goes. The notice follows the channel number
  // and not the handle that sent, so the second opening hears of it.
  b.reset();  // the first opening's watch ends; the second's stays
  sent[1].done(true, {});
  EXPECT_EQ(b_told, 0);
  EXPECT_EQ(again_told, 1);

  a.reset();
  // Reopened without a callback of its own: if the old one were still kept under the channel's
  // number, a_told would rise to 2.
  auto a2 = channels.open(1);
  a2->send("\"a2\"");
  main->run_pending();
  sent.back().done(true, {});
  EXPECT_EQ(a_told, 1) << "a channel that is gone is told nothing";
}

TEST_F(Outbox, ChannelsStopWhenDroppedOrWhenThePageIsGone) {
  auto kept = channels.open(1);
  auto dropped = channels.open(2);
  kept->send("1");
  dropped->send("2");
  main->run_pending();
  ASSERT_EQ(sent.size(), 1u);
  dropped->send("queued for a channel about to be dropped");
  kept->send("3");
  // The second argument of done lists channels the page has stopped listening to. It takes effect
  // on messages already queued, so only channel 1's "3" is left for the next batch.
  sent[0].done(true, {2});  // the page no longer listens on channel 2
  main->run_pending();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].batch.ids, (std::vector<std::int64_t>{1})) << "queued messages of a dropped channel are discarded";
  EXPECT_FALSE(dropped->send("4"));
  EXPECT_EQ(channels.open(2), nullptr) << "a dropped channel cannot be opened again";

  struct Row {
    const char* what;
    unsigned long long id;
  } refused_ids[] = {{"zero", 0}, {"beyond what a page can number", 1ull << 60}};
  for (const auto& row : refused_ids) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(channels.open(row.id), nullptr);
  }

  outbox->retire();
  EXPECT_FALSE(kept->send("5")) << "the page committed a new document";
  // Channel 3 was never opened or dropped, so this refusal can only come from the retired outbox.
  EXPECT_EQ(channels.open(3), nullptr);
}

// A channel's bytes wait for the page's reader, which takes them in the
// pieces it asks for; they count as the channel's backlog until taken, the
// channel is told when they are, and they stop with the page or the reader.
TEST_F(Outbox, ChannelBytesWaitForTheReaderAndStopWithThePageOrTheReader) {
  auto channel = channels.open(1);
  int taken = 0;
  channel->on_taken([&] { ++taken; });
  std::vector<std::uint8_t> raw = {'a', 0, 0xFF, 0xF0, 0x9F};
  ASSERT_TRUE(channel->send_bytes(raw)) << "bytes may come before the page's reader";
  ASSERT_TRUE(channel->send_bytes(std::vector<std::uint8_t>{0x98, 0x80}));
  EXPECT_EQ(channel->backlog_bytes(), 7u);
  EXPECT_TRUE(sent.empty()) << "bytes never go through the batches";

  auto bytes = outbox->bytes_of(1);
  ASSERT_TRUE(bytes && bytes->claim());
  EXPECT_FALSE(bytes->claim()) << "one reader per stream";
  // Smaller than the first chunk of 5 bytes. The first read returns 4, and the second joins the
  // byte left over with the next chunk and returns 3, so reads need not follow the sender's
  // chunks. NUL and 0xFF pass through unmended.
  std::uint8_t piece[4];
  auto first = bytes->read(piece, sizeof piece);
  EXPECT_EQ(std::vector<std::uint8_t>(piece, piece + first.count), (std::vector<std::uint8_t>{'a', 0, 0xFF, 0xF0}));
  auto second = bytes->read(piece, sizeof piece);
  EXPECT_EQ(std::vector<std::uint8_t>(piece, piece + second.count), (std::vector<std::uint8_t>{0x9F, 0x98, 0x80}));
  EXPECT_FALSE(second.ended);
  // One notice per read that took bytes, through the same callback that reports taken batches.
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(channel->backlog_bytes(), 0u);

  bool woken = false;
  // An empty stream answers at once with a count of 0 and keeps the callback for the next bytes.
  EXPECT_EQ(bytes->read(piece, sizeof piece, [&] { woken = true; }).count, 0u);
  ASSERT_TRUE(channel->send_bytes(std::vector<std::uint8_t>{'z'}));
  EXPECT_TRUE(woken) << "a waiting reader is woken by the next bytes";

  bytes->reader_gone();
  EXPECT_FALSE(channel->send_bytes(raw)) << "a reader that went has missed bytes: the sender must attach anew";

  auto other = channels.open(2);
  ASSERT_TRUE(other->send_bytes(raw));
  outbox->retire();
  EXPECT_FALSE(other->send_bytes(raw)) << "the page is gone";
  EXPECT_EQ(outbox->bytes_of(2), nullptr);
}

// Covers three ways a finished stream is let go: no reader ever claimed it, the reader read to the
// end, or the reader left early. The three share one flag, which is reset before each finish.
TEST(ChannelBytesEnd, TheReaderSeesTheEndAfterTheLastByteAndTheSenderIsToldWhenThePageHasIt) {
  ChannelBytes unread;
  ASSERT_TRUE(unread.push(std::vector<std::uint8_t>{'x'}));
  bool told = false;
  // The unread byte does not delay the callback, because without a claim nobody is known to be
  // reading.
  unread.finish([&] { told = true; });
  EXPECT_TRUE(told) << "no reader came: nothing is waited for";

  ChannelBytes bytes;
  ASSERT_TRUE(bytes.claim());
  ASSERT_TRUE(bytes.push(std::vector<std::uint8_t>{'x', 'y'}));
  told = false;
  bytes.finish([&] { told = true; });
  EXPECT_FALSE(told);
  EXPECT_FALSE(bytes.push(std::vector<std::uint8_t>{'z'}));
  // Reading one byte at a time shows that the end is reported together with the last byte, not by
  // an extra empty read.
  std::uint8_t piece[1];
  auto x = bytes.read(piece, 1);
  EXPECT_EQ(x.count, 1u);
  EXPECT_FALSE(x.ended);
  auto y = bytes.read(piece, 1);
  EXPECT_EQ(y.count, 1u);
  EXPECT_TRUE(y.ended);
  EXPECT_EQ(piece[0], 'y');
  EXPECT_FALSE(told) << "taken from the stream is not yet in the page";
  bytes.page_read_all();
  EXPECT_TRUE(told) << "told once the page has read the end";

  ChannelBytes left;
  ASSERT_TRUE(left.claim());
  told = false;
  // No bytes were pushed, yet a claimed stream still waits for its reader to finish or leave.
  left.finish([&] { told = true; });
  left.reader_gone();
  EXPECT_TRUE(told) << "a reader that went will read no more: nothing is waited for";
}

TEST_F(Outbox, APageThatCannotTakeABatchEndsTheOutbox) {
  auto channel = channels.open(1);
  channel->send("1");
  main->run_pending();
  ASSERT_EQ(sent.size(), 1u);
  channel->send("2");
  // "2" is already queued when the page fails. The failed answer retires the outbox, so the next
  // turn of the main loop must not send it.
  sent[0].done(false, {});
  main->run_pending();
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_TRUE(outbox->retired());
  EXPECT_FALSE(channel->send("3"));
}

// Neither an open channel nor PageChannels keeps the outbox alive. Once the owner lets go, sending
// returns false and opening returns null.
TEST_F(Outbox, ChannelsOutliveTheirOutboxSafely) {
  auto channel = channels.open(1);
  outbox.reset();
  EXPECT_FALSE(channel->send("1"));
  EXPECT_EQ(channels.open(2), nullptr);
}

TEST_F(Outbox, KeepsEachChannelsOrderAcrossThreads) {
  constexpr int kThreads = 4, kMessages = 2000;
  std::vector<std::thread> senders;
  for (int t = 1; t <= kThreads; ++t) {
    senders.emplace_back([this, t] {
      // The handle dies with its thread, possibly while its messages are still queued. They must
      // be delivered all the same, or the total would not reach 8000.
      auto channel = channels.open(static_cast<unsigned long long>(t));
      for (int i = 0; i < kMessages; ++i) ASSERT_TRUE(channel->send(std::to_string(i)));
    });
  }
  std::map<std::int64_t, std::vector<int>> received;
  std::size_t taken = 0;
  // Takes in the batches that arrived since the last call and answers each after reading it.
  // Without the answers the outbox would stop at its limit of two batches with the page.
  auto take_all = [&] {
    for (; taken < sent.size(); ++taken) {
      auto& batch = sent[taken].batch;
      for (std::size_t i = 0; i < batch.ids.size(); ++i) received[batch.ids[i]].push_back(std::stoi(batch.texts[i]));
      sent[taken].done(true, {});
    }
  };
  std::size_t total = 0;
  main->run_until([&] {
    take_all();
    total = 0;
    for (auto& [id, list] : received) total += list.size();
    return total == static_cast<std::size_t>(kThreads * kMessages);
  });
  // Joined before the assertion below, which returns on failure: destroying a thread that is still
  // joinable ends the whole process.
  for (auto& s : senders) s.join();
  ASSERT_EQ(total, static_cast<std::size_t>(kThreads * kMessages));
  // Each channel sent 0 to 1999, so comparing whole lists catches lost, repeated and reordered
  // messages alike.
  std::vector<int> in_order(kMessages);
  for (int i = 0; i < kMessages; ++i) in_order[i] = i;
  for (auto& [id, list] : received) {
    SCOPED_TRACE(id);
    EXPECT_EQ(list, in_order);
  }
  EXPECT_LT(sent.size(), static_cast<std::size_t>(kThreads * kMessages)) << "sends were coalesced";
}


// An outbox on a fake clock whose page takes every batch at once.
class PacedOutbox : public ::testing::Test {
 protected:
  using Clock = OutboxTimer::Clock;
  struct Timed {
    Clock::time_point due;
    std::function<void()> task;
  };
  std::shared_ptr<ManualMainThread> main = std::make_shared<ManualMainThread>();
  Clock::time_point clock{std::chrono::hours(1)};
  std::vector<Timed> timers;
  std::vector<Clock::time_point> sent_at;
  std::vector<std::string> texts;
  // The sink answers before it returns, so the page is never busy and only the batch window can
  // hold a message back.
  std::shared_ptr<PageOutbox> outbox = PageOutbox::create(
      main, "page-1",
      [this](const std::string&, Batch batch, BatchDone done) {
        sent_at.push_back(clock);
        for (auto& text : batch.texts) texts.push_back(text);
        done(true, {});
      },
      kPageBatchBytes,
      OutboxTimer{.now = [this] { return clock; },
                  .after = [this](Clock::duration delay, std::function<void()> task) {
                    // Timers are only stored here; they run when a test calls advance.
                    timers.push_back({clock + delay, std::move(task)});
                  }});
  PageChannels channels{outbox};

  // Moves the clock on, running the timers that come due and the main loop.
  void advance(Clock::duration by) {
    // The clock jumps in one step, so a timer that runs sees the new time and not the moment it
    // was due. Tests that check an exact moment have to step right up to it.
    clock += by;
    for (auto it = timers.begin(); it != timers.end();) {
      // A timer due exactly now runs, which the check at the window's end depends on.
      if (it->due > clock) { ++it; continue; }
      // Moved out first, because erasing the entry destroys the stored function.
      auto task = std::move(it->task);
      it = timers.erase(it);
      task();
    }
    main->run_pending();
  }
};

TEST_F(PacedOutbox, ABatchAfterAQuietWindowGoesAtOnceAndOneInsideItWaitsForItsEnd) {
  using namespace std::chrono_literals;
  auto channel = channels.open(1);
  struct Row {
    const char* why;
    // Each row starts from the batch sent by the row before, so their order matters. The last row
    // shows the arithmetic: 2 ms gone and 3 ms to wait make a 5 ms window.
    Clock::duration since_last;  // since the last batch went
    Clock::duration waits;
  } rows[] = {
      {"a key's echo after a quiet second", 1s, 0ms},
      {"exactly a window after the last batch", kPageBatchWindow, 0ms},
      {"right after a batch waits a whole window", 0ms, kPageBatchWindow},
      {"two milliseconds after waits the rest", 2ms, 3ms},
  };
  channel->send("\"first\"");
  main->run_pending();
  ASSERT_EQ(sent_at.size(), 1u) << "the first message of a page goes at once";
  EXPECT_TRUE(timers.empty());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    advance(row.since_last);
    auto before = sent_at.size();
    channel->send("\"key\"");
    main->run_pending();
    if (row.waits == 0ms) {
      EXPECT_EQ(sent_at.size(), before + 1);
      continue;
    }
    EXPECT_EQ(sent_at.size(), before) << "inside the window";
    // Stops one microsecond short, so a batch that leaves early and one that leaves late both
    // fail.
    advance(row.waits - 1us);
    EXPECT_EQ(sent_at.size(), before) << "just before the window ends";
    advance(1us);
    ASSERT_EQ(sent_at.size(), before + 1) << "at the window's end";
  }
}

TEST_F(PacedOutbox, ContinuousOutputMakesAtMostOneBatchPerWindowAndKeepsEveryMessage) {
  using namespace std::chrono_literals;
  auto channel = channels.open(1);
  int next = 0;
  for (int tick = 0; tick < 10000; ++tick) {  // a message every 100 µs for a second
    channel->send(std::to_string(next++));
    advance(100us);
  }
  // The last messages may still be waiting for their window to end; one more window lets them out.
  advance(kPageBatchWindow);
  ASSERT_GE(sent_at.size(), 2u);
  // The first batch leaves at 0.1 ms and the run ends at 1005 ms. With a 5 ms window, 200 more fit
  // after the first, which makes 201.
  EXPECT_LE(sent_at.size(), 201u) << "one batch per window, the first at once";
  EXPECT_GE(sent_at.size(), 190u) << "a batch at each window's end, not later";
  for (std::size_t i = 1; i < sent_at.size(); ++i) EXPECT_GE(sent_at[i] - sent_at[i - 1], kPageBatchWindow) << i;
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(next));
  for (int i = 0; i < next; ++i) ASSERT_EQ(texts[static_cast<std::size_t>(i)], std::to_string(i));
}

}  // namespace
}  // namespace zarn::framework
