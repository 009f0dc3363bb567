// The framework core's promises that commands rely on: answers happen once
// and on the main thread, dropped calls still answer, events reach native
// listeners in order, the blocking pool grows instead of starving, and a
// session error reads as the page is told it.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "framework/core/Channel.hpp"
#include "framework/core/EventBus.hpp"
#include "framework/core/Resolver.hpp"
#include "framework/core/Runtime.hpp"
#include "framework/core/SessionError.hpp"
#include "support/Eventually.hpp"

namespace zarn {
namespace {

// Drives each core piece from other threads and checks what reaches the test's thread.
// ManualMainThread stands in for the main loop: work posted from elsewhere waits until run_pending
// runs it on the calling thread, while work raised on the test's own thread arrives at once. The
// pool and runtime tests use latches in place of sleeps, so a missing thread shows as a wait that
// does not end.
TEST(Resolver, AnswersOnceOnTheMainThread) {
  auto main = std::make_shared<ManualMainThread>();
  std::vector<std::pair<bool, json>> answers;
  std::thread::id answered_on;
  auto r = std::make_shared<Resolver>(main, [&](bool ok, json v) {
    answers.emplace_back(ok, v);
    answered_on = std::this_thread::get_id();
  });
  // Joining before the checks means both answers have been given by then, so an empty list shows
  // queueing and not a slow thread.
  std::thread([r] {
    r->resolve(1);
    r->reject("late");  // a second answer is ignored
  }).join();
  r.reset();  // dropping after an answer adds nothing
  EXPECT_TRUE(answers.empty()) << "answers from other threads wait for the main loop";
  main->run_pending();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].first);
  EXPECT_EQ(answers[0].second, 1);
  EXPECT_EQ(answered_on, std::this_thread::get_id());
}

TEST(Resolver, DroppedUnansweredRejects) {
  auto main = std::make_shared<ManualMainThread>();
  std::optional<json> rejection;
  {
    // The scope ends with no answer given, so the destructor rejects. It runs on the test's
    // thread, which is why no run_pending is needed before the check.
    Resolver r(main, [&](bool ok, json v) {
      if (!ok) rejection = v;
    });
  }
  ASSERT_TRUE(rejection);
  EXPECT_EQ(*rejection, "blocking task panicked");
  std::optional<json> custom;
  {
    Resolver r(main, [&](bool, json v) { custom = v; });
    r.set_drop_text("task failed");
  }
  EXPECT_EQ(custom.value_or(""), "task failed");
}

TEST(EventBus, NativeListenersRunOnMainThreadInEmitOrder) {
  auto main = std::make_shared<ManualMainThread>();
  EventBus bus(main);
  std::vector<int> seen;
  std::vector<std::string> page;
  auto id = bus.listen("tick", [&](const json& p) { seen.push_back(p.get<int>()); });
  bus.listen("other", [&](const json&) { seen.push_back(-1); });
  bus.set_page_sink([&](const std::string& e, const json&) { page.push_back(e); });
  // A single emitting thread gives the events one defined order, 0 to 99, which the listener must
  // see unchanged.
  std::thread([&] {
    for (int i = 0; i < 100; ++i) bus.emit("tick", i);
  }).join();
  EXPECT_TRUE(seen.empty());
  main->run_pending();
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_EQ(page.size(), 100u);
  // Removing the native listener must leave the page sink alone: seen stays at 100 while page
  // grows to 101.
  bus.unlisten(id);
  bus.emit("tick", 5);  // emitted on the main thread: delivered at once
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_EQ(page.size(), 101u);
}

TEST(ElasticPool, GrowsPastBusyThreadsAndRetiresIdleOnes) {
  ElasticPool pool(64, 50);
  constexpr int kTasks = 20;
  std::latch all_running(kTasks);
  std::latch release(1);
  for (int i = 0; i < kTasks; ++i)
    pool.post([&] {
      all_running.count_down();
      release.wait();
    });
  // Every task waits for all the others: this only finishes if each got a thread.
  all_running.wait();
  // Read before the release, while the 20 tasks still hold their threads; afterwards the count may
  // fall at any moment.
  EXPECT_GE(pool.thread_count(), static_cast<std::size_t>(kTasks));
  release.count_down();
  EXPECT_TRUE(testing::eventually([&] { return pool.thread_count() == 0; }, std::chrono::seconds(2)))
      << "idle threads retire";
}

TEST(Runtime, RunBlockingCarriesResultsAndExceptions) {
  Runtime rt(2);
  EXPECT_EQ(rt.run_blocking([] { return 42; }).get(), 42);
  // The explicit int return type is needed because a body that only throws would otherwise be
  // deduced as void.
  auto failing = rt.run_blocking([]() -> int { throw std::runtime_error("x"); });
  EXPECT_THROW(failing.get(), std::runtime_error);
  std::atomic<int> ran{0};
  std::latch done(1);
  rt.spawn([] { throw 1; });  // a throwing task must not end the process
  rt.spawn([&] {
    ++ran;
    done.count_down();
  });
  // The task raises ran before it counts the latch down, so the value read after this wait is
  // settled.
  done.wait();
  EXPECT_EQ(ran.load(), 1);
}

TEST(ChannelRef, ParsesOnlyWholeReferences) {
  struct Row {
    const char* text;
    std::optional<unsigned long long> id;
  } rows[] = {
      {"__zarnChannel__:7", 7},
      {"__zarnChannel__:18446744073709551615", 18446744073709551615ull},
      {"__zarnChannel__:", std::nullopt},
      {"__zarnChannel__:7x", std::nullopt},
      {"__zarnChannel__:-1", std::nullopt},
      {"__zarnchannel__:7", std::nullopt},
      {"7", std::nullopt},
  };
  // Comparing optionals tells a refused text from a parsed id. The largest accepted row is 2^64 -
  // 1, the top of an unsigned 64-bit number.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(parse_channel_ref(row.text), row.id);
  }
}

struct Terminal {
  static constexpr std::string_view kName = "pty";
};
struct DebugAdapter {
  static constexpr std::string_view kName = "debug session";
};

// The type parameter's kName appears in the not-found text alone; the other kinds have fixed
// prefixes. An empty id still leaves the prefix with its trailing space.
TEST(SessionError, MessageNamesTheKindAndCarriesTheText) {
  using TerminalError = SessionError<Terminal>;
  using DebugError = SessionError<DebugAdapter>;
  struct Row {
    std::string message;
    const char* expected;
  } rows[] = {
      {TerminalError::not_found("t-1").message(), "pty not found: t-1"},
      {DebugError::not_found("d-1").message(), "debug session not found: d-1"},
      {TerminalError::io("Broken pipe (os error 32)").message(), "io error: Broken pipe (os error 32)"},
      {DebugError::spawn("no such program").message(), "spawn error: no such program"},
      {DebugError::serialize("not JSON").message(), "serialize error: not JSON"},
      {TerminalError::not_found("").message(), "pty not found: "},
  };
  for (const auto& row : rows) EXPECT_EQ(row.message, row.expected);
}

}  // namespace
}  // namespace zarn
