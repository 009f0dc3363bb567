// How fast adapter output reaches the page, and how long one request takes to
// come back: the fake adapter floods frames (1 KiB and 256 KiB bodies) or
// echoes each request, through the real session start, reader and event bus,
// to a page sink on the main thread. Prints its figures; it is not a test.
//
//   dap_relay_bench [fake-adapter-path]     ZARN_BENCH_QUICK=1 for a short run
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "debugger/DebugSessions.hpp"

namespace {

using namespace zarn;
using Clock = std::chrono::steady_clock;

// Times a fake adapter's output on its way through a debug session to the page sink. Each
// measurement builds its own Bench, starts one session and pumps the manual main thread until the
// sink's counters reach the awaited value. The sink tells messages from exits by the event name's
// suffix, and the counters carry no lock, so they rely on the sink running on the pumping thread.
struct Bench {
  std::shared_ptr<ManualMainThread> main = std::make_shared<ManualMainThread>();
  AppHandle app{main, AppPaths{}, 2};
  std::shared_ptr<debugger::DebugSessions> debug_sessions = std::make_shared<debugger::DebugSessions>();
  long messages = 0;
  long exits = 0;
  json last;

  Bench() {
    app.state().manage(debug_sessions);
    app.events().set_page_sink([this](const std::string& name, const json& payload) {
      if (name.ends_with(":message")) {
        ++messages;
        last = payload;
      } else if (name.ends_with(":exit")) {
        ++exits;
      }
    });
  }
  // The sink captures this object, so the sessions are ended and their relays waited for while the
  // counters still exist.
  ~Bench() {
    debug_sessions->end_all();
    debug_sessions->wait_for_relays(std::chrono::seconds(10));
  }
};

void throughput(const std::string& fake, long count, std::size_t body) {
  Bench bench;
  auto started = Clock::now();
  auto id = bench.debug_sessions->start(bench.app, {fake, {"flood", std::to_string(count), std::to_string(body)}, {}, {}});
  if (!id) {
    std::printf("start failed: %s\n", id.error().message().c_str());
    return;
  }
  // Waiting for the exit event and not for the message count lets a run that lost messages still
  // finish; the shortfall is printed below.
  bench.main->run_until([&] { return bench.exits > 0; }, 300000);
  double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  // Counts body bytes only, in decimal megabytes: 100,000 messages of 1,024 bytes are 102.4 MB.
  double mb = static_cast<double>(bench.messages) * static_cast<double>(body) / 1e6;
  std::printf("relay %7zu-byte bodies: %ld messages in %.2f s: %.0f messages/s, %.1f MB/s\n", body, bench.messages,
              seconds, static_cast<double>(bench.messages) / seconds, mb / seconds);
  if (bench.messages != count) std::printf("  (expected %ld messages)\n", count);
}

void round_trips(const std::string& fake, int count) {
  Bench bench;
  auto id = bench.debug_sessions->start(bench.app, {fake, {"echo"}, {}, {}});
  if (!id) {
    std::printf("start failed: %s\n", id.error().message().c_str());
    return;
  }
  std::vector<double> micros;
  for (int seq = 1; seq <= count; ++seq) {
    auto sent_at = Clock::now();
    bench.debug_sessions->send(*id, {{"seq", seq}, {"type", "request"}, {"command", "threads"}});
    // One request is in flight at a time. messages starts at 0 and seq at 1, so the reply to
    // request n makes the two equal.
    bench.main->run_until([&] { return bench.messages == seq; }, 10000);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent_at).count());
  }
  std::sort(micros.begin(), micros.end());
  // Picks from the sorted samples, rounding the index down: for 200 samples p99 reads index 197
  // (0.99 * 199). It needs at least one sample, since size() - 1 would wrap on an empty vector.
  auto at = [&](double q) { return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))]; };
  std::printf("round trip (send -> adapter -> page), %d requests: p50 %.0f us, p99 %.0f us\n", count, at(0.5), at(0.99));
  bench.debug_sessions->stop(*id);
}

}  // namespace

int main(int argc, char** argv) {
  std::string fake = argc > 1 ? argv[1] : "";
#ifdef DAP_FAKE_PATH
  if (fake.empty()) fake = DAP_FAKE_PATH;
#endif
  if (fake.empty()) {
    std::fprintf(stderr, "usage: dap_relay_bench <fake adapter>\n");
    return 2;
  }
  // Only the presence of the variable counts, so even ZARN_BENCH_QUICK=0 gives the short run.
  bool quick = std::getenv("ZARN_BENCH_QUICK") != nullptr;
  throughput(fake, quick ? 5000 : 100000, 1024);
  throughput(fake, quick ? 40 : 400, 256 * 1024);
  round_trips(fake, quick ? 200 : 5000);
  return 0;
}
