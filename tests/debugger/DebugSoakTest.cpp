// Debug sessions started and stopped over and over through the commands:
// dap_start on the test adapter, one message each way, dap_stop. Afterwards
// the descriptors, threads and children are back where they started and the
// memory has stopped growing. ZARN_SOAK_CYCLES sets the count (200 here).
#include <gtest/gtest.h>

#include <cstdlib>

#include "DebugHarness.hpp"

namespace zarn::debugger {
namespace {

using namespace std::chrono_literals;
using testing::DebugHarness;
using testing::fake;
using zarn::testing::eventually;

TEST(DebugSoak, SessionsComeAndGoWithoutLeaving) {
  const char* value = std::getenv("ZARN_SOAK_CYCLES");
  const int total = value && *value ? std::atoi(value) : 200;
  DebugHarness h;
  const auto fds_before = zarn::testing::own_fd_count();
  std::size_t threads_after_warmup = 0, rss_after_warmup = 0;
  auto started = std::chrono::steady_clock::now();
  for (int cycle = 0; cycle < total; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    auto id = h.start(fake({"echo"}));
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(h.send(id, json{{"seq", cycle}}).ok);
    ASSERT_TRUE(h.wait_for_message(id, [&](const json& m) { return m.value("seq", -1) == cycle; }));
    ASSERT_TRUE(h.stop(id).ok);
    ASSERT_TRUE(h.wait_for_exit(id));
    h.events.clear();
    if (cycle + 1 == std::min(50, total)) {
      ASSERT_TRUE(h.debug_sessions->wait_for_relays(15s));
      threads_after_warmup = zarn::testing::own_thread_count();
      rss_after_warmup = zarn::testing::own_rss_kib();
    }
  }
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(h.debug_sessions->wait_for_relays(15s));
  EXPECT_EQ(h.debug_sessions->session_count(), 0u);
  EXPECT_TRUE(eventually([] { return zarn::testing::own_children().pids.empty(); }, 30s))
      << zarn::testing::own_children().pids.size() << " children left, " << zarn::testing::own_children().zombies
      << " zombies";
  EXPECT_TRUE(eventually([&] { return zarn::testing::own_fd_count() == fds_before; }, 10s))
      << zarn::testing::own_fd_count() << " descriptors open, " << fds_before << " before";
  EXPECT_TRUE(eventually([&] { return zarn::testing::own_thread_count() <= threads_after_warmup; }, 10s))
      << zarn::testing::own_thread_count() << " threads, " << threads_after_warmup << " after the first cycles";
  auto rss = zarn::testing::own_rss_kib();
#ifndef __SANITIZE_ADDRESS__
  // Under AddressSanitizer freed memory sits in its quarantine, so RSS grows
  // without a leak; the leak checker speaks for memory there instead.
  EXPECT_LE(rss, rss_after_warmup + 5 * 1024) << "RSS " << rss << " KiB, " << rss_after_warmup << " KiB after 50 cycles";
#endif
  std::printf("%d debug session cycles in %.1f s (%.1f ms a cycle); RSS %zu KiB after 50 cycles, %zu KiB at the end\n",
              total, std::chrono::duration<double>(took).count(),
              std::chrono::duration<double, std::milli>(took).count() / total, rss_after_warmup, rss);
}

}  // namespace
}  // namespace zarn::debugger
