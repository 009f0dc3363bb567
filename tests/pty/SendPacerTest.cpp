// The flusher's pacing on a fake clock: a message after a quiet window goes
// at once, continuous output makes at most one message per window.
#include <gtest/gtest.h>

#include <vector>

#include "pty/SendPacer.hpp"

namespace zarn::pty {
namespace {

using namespace std::chrono_literals;
using Clock = SendPacer::Clock;

constexpr auto kWindow = 5ms;
const Clock::time_point kStart{};

TEST(SendPacer, OutputAfterAQuietWindowGoesAtOnce) {
  struct Row {
    const char* why;
    Clock::duration since_last;  // negative: nothing sent yet
    Clock::duration wait;
  } rows[] = {
      {"the first output of a session", -1ms, 0ms},
      {"a key's echo after a quiet second", 1s, 0ms},
      {"exactly one window after the last message", kWindow, 0ms},
      {"just inside the window waits for its end", 4999us, 1us},
      {"right after a message waits a whole window", 0ms, kWindow},
      {"two milliseconds after waits the rest", 2ms, 3ms},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    SendPacer pacer(kWindow);
    auto now = kStart + 10s;
    if (row.since_last >= 0ms) pacer.sent(now - row.since_last);
    EXPECT_EQ(pacer.send_at(now) - now, row.wait);
  }
}

// A flusher driven by the fake clock: output pending at every tick of 100 µs
// for a second, each message sent at the moment the pacer allows.
TEST(SendPacer, ContinuousOutputMakesAtMostOneMessagePerWindow) {
  SendPacer pacer(kWindow);
  std::vector<Clock::time_point> sends;
  auto now = kStart;
  for (int tick = 0; tick < 10000; ++tick, now += 100us) {
    if (pacer.send_at(now) > now) continue;
    pacer.sent(now);
    sends.push_back(now);
  }
  ASSERT_EQ(sends.size(), 200u) << "one message per window over the second, the first at once";
  EXPECT_EQ(sends.front(), kStart);
  for (std::size_t i = 1; i < sends.size(); ++i) EXPECT_GE(sends[i] - sends[i - 1], kWindow);
}

TEST(SendPacer, AQuietGapInAFloodLetsTheNextOutputGoAtOnce) {
  SendPacer pacer(kWindow);
  pacer.sent(kStart);
  pacer.sent(kStart + kWindow);  // a flood's messages
  auto after_gap = kStart + kWindow + 20ms;
  EXPECT_EQ(pacer.send_at(after_gap), after_gap);
  EXPECT_EQ(pacer.send_at(kStart + kWindow + 1ms), kStart + 2 * kWindow) << "still inside the flood's window";
}

}  // namespace
}  // namespace zarn::pty
