// The terminal engine's figures, in one command:
//  - throughput of a child writing plain text and text heavy in escape
//    sequences through a session (reader, flusher, JSON messages) into a
//    counting channel, next to a bare drain of a terminal in the same run;
//  - echo latency of one byte through `cat` (keys two batch windows apart,
//    as a fast typist's), with 0, 4 and 16 other sessions flooding;
//  - resident memory per idle session and per session with a full scrollback.
// ZARN_BENCH_QUICK=1 makes a short run. The same binary is the children's
// output generator (--generate).
#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchChannel.hpp"
#include "base/process/Process.hpp"
#include "pty/PtyLimits.hpp"
#include "pty/PtySessions.hpp"

namespace zarn::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Measures terminal sessions by running this same binary as the child that writes the output. With
// --generate the process writes a repeated pattern and then this sentinel; otherwise it measures
// memory, throughput and echo latency in turn. Each measurement owns its PtySessions and gives
// every session a BenchChannel, whose counters and sentinel flag are what the measuring thread
// waits on.
constexpr const char* kSentinel = "ZARN-BENCH-END";

// 64 KiB of output of one kind, repeated by the generator.
std::string pattern(const std::string& kind) {
  std::string out;
  const std::string words = "the quick brown fox jumps over the lazy dog 0123456789 ";
  std::size_t column = 0, n = 0;
  // The size is checked before a whole step is added, so the chunk can run slightly past 65,536
  // bytes. The generator therefore goes by chunk.size().
  while (out.size() < 65536) {
    char c = words[n++ % words.size()];
    // Each character gets its own colour sequence. n has already advanced here, so the colours
    // start at 17 and stay within 16 to 231.
    if (kind == "escapes") out += "\x1b[38;5;" + std::to_string(16 + n % 216) + "m";
    out += c;
    if (++column == 79) {
      out += kind == "escapes" ? "\x1b[0m\n" : "\n";
      column = 0;
    }
  }
  return out;
}

// The amount is a decimal byte count or "forever". Text that is no number parses as 0 and yields
// the sentinel alone. An endless run never reaches the sentinel and ends with status 1 once a
// write fails.
int generate(const std::string& kind, const std::string& amount) {
  std::string chunk = pattern(kind);
  bool forever = amount == "forever";
  std::uint64_t left = forever ? 0 : std::strtoull(amount.c_str(), nullptr, 10);
  while (forever || left > 0) {
    std::size_t size = forever ? chunk.size() : std::min<std::uint64_t>(left, chunk.size());
    std::size_t done = 0;
    // A write may take only part of the chunk, so the rest is sent from where it stopped; an
    // interrupted write is simply repeated.
    while (done < size) {
      ssize_t n = ::write(1, chunk.data() + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return 1;
      done += static_cast<std::size_t>(n);
    }
    left -= forever ? 0 : size;
  }
  std::printf("%s", kSentinel);
  std::fflush(stdout);
  return 0;
}

// readlink adds no terminating zero, so the string is built from the returned length. It is empty
// when the link cannot be read.
std::string self_path() {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double mib(std::uint64_t bytes) { return static_cast<double>(bytes) / 1048576.0; }

// User plus system time of all threads of this process. The generator is a child process, so its
// own cost stays out of the figure.
std::chrono::microseconds cpu_time() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto total = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
  return total(usage.ru_utime) + total(usage.ru_stime);
}

// The second field of statm is the resident size in pages, hence the multiplication by the page
// size.
std::uint64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The floor: the generator on a terminal that this thread drains with
// read(8192) and nothing else.
double bare_drain(const std::string& kind, std::uint64_t bytes, std::uint64_t& delivered, double& cpu_per_gib) {
  auto pair = pty::open_pty({});
  if (!pair) return 0;
  auto cpu_before = cpu_time();
  auto started = Clock::now();
  auto child = process::spawn({.argv = {self_path(), "--generate", kind, std::to_string(bytes)},
                               .grouping = process::Grouping::NewSession,
                               .in = process::Stdio::from_fd(pair->slave.get()),
                               .out = process::Stdio::from_fd(pair->slave.get()),
                               .err = process::Stdio::from_fd(pair->slave.get()),
                               .controlling_terminal = pair->slave.get()});
  if (!child) return 0;
  // The parent must let go of its slave end: the read on the master fails with EIO only when no
  // slave descriptor is left open, and that failure is what ends the loop.
  pair->slave.reset();
  std::uint8_t buffer[8192];
  delivered = 0;
  while (true) {
    ssize_t n = pair->master->read(buffer);
    if (n > 0) {
      delivered += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EAGAIN) {
      // Nothing to read yet, so the thread sleeps without a time limit until there is data or a
      // hang-up, which costs no CPU time.
      pollfd fd{pair->master->fd(), POLLIN, 0};
      ::poll(&fd, 1, -1);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EIO: the generator is done
  }
  // Taken before the child is reaped, so the wait for its exit is not part of the drain time.
  auto elapsed = seconds(Clock::now() - started);
  // Scales to one GiB: 0.1 s of CPU time for 256 MiB (0.25 GiB) is reported as 0.4 s/GiB.
  cpu_per_gib = std::chrono::duration<double>(cpu_time() - cpu_before).count() / (mib(bytes) / 1024.0);
  child->wait();
  return mib(bytes) / elapsed;
}

struct Session {
  std::string id;
  std::shared_ptr<BenchChannel> channel;
};

// Starts a shell with a fixed prompt and attaches a fresh counting channel. A failed spawn ends
// the whole benchmark with status 1.
Session open_session(pty::PtySessions& sessions, const std::string& home) {
  Session session;
  auto id = sessions.spawn({.shell = "sh", .env = std::map<std::string, std::string>{{"HOME", home}, {"PS1", "$ "}}},
                          nullptr);
  if (!id) {
    std::fprintf(stderr, "spawn failed: %s\n", id.error().message().c_str());
    std::exit(1);
  }
  session.id = *id;
  session.channel = std::make_shared<BenchChannel>();
  sessions.attach(session.id, session.channel, false);
  return session;
}

void run_in(pty::PtySessions& sessions, const Session& session, const std::string& line) {
  sessions.write(session.id, line + "\n");
}

void throughput(const std::string& kind, std::uint64_t bytes, const std::string& home) {
  std::uint64_t bare_bytes = 0;
  double bare_cpu = 0;
  double floor = bare_drain(kind, bytes, bare_bytes, bare_cpu);

  pty::PtySessions sessions;
  auto session = open_session(sessions, home);
  // Set before the command is typed, because setting it clears the seen flag and an end that had
  // already arrived would be lost.
  session.channel->expect_sentinel(kSentinel);
  auto cpu_before = cpu_time();
  auto started = Clock::now();
  // exec replaces the shell, so no prompt is printed after the sentinel. The channel recognises
  // the sentinel only at the very end of a message.
  run_in(sessions, session, "exec " + self_path() + " --generate " + kind + " " + std::to_string(bytes));
  if (!session.channel->wait_sentinel(600s)) {
    std::fprintf(stderr, "no end of output\n");
    std::exit(1);
  }
  auto elapsed = seconds(Clock::now() - started);
  auto cpu = std::chrono::duration<double>(cpu_time() - cpu_before).count();
  // Uses the bytes the child was asked to write, as the bare drain does, so the ratio of the two
  // compares time alone.
  double ours = mib(bytes) / elapsed;
  std::printf("  %-8s %7.0f MiB  session %7.1f MiB/s  bare drain %7.1f MiB/s  ratio %5.1f %%  "
              "msgs %6llu (%.0f/s)  largest %6zu B  cpu %.2f s/GiB (bare %.2f)\n",
              kind.c_str(), mib(bytes), ours, floor, 100.0 * ours / floor,
              static_cast<unsigned long long>(session.channel->messages()),
              static_cast<double>(session.channel->messages()) / elapsed, session.channel->largest(),
              cpu / (mib(bytes) / 1024.0), bare_cpu);
  sessions.kill(session.id);
}

void latency(int flooders, int samples, const std::string& home) {
  pty::PtySessions sessions;
  std::vector<Session> floods;
  for (int i = 0; i < flooders; ++i) {
    floods.push_back(open_session(sessions, home));
    run_in(sessions, floods.back(), "exec " + self_path() + " --generate plain forever");
  }
  auto echo = open_session(sessions, home);
  echo.channel->expect_sentinel("READY2");
  // The terminal echoes the typed line, but that holds READY$((1+1)) and not READY2, so only the
  // executed printf satisfies the wait. Raw mode hands each byte to cat without waiting for a
  // newline, and with echo off the byte comes back once, from cat.
  run_in(sessions, echo, "stty raw -echo; printf READY$((1+1)); exec cat");
  if (!echo.channel->wait_sentinel(30s)) {
    std::fprintf(stderr, "cat did not start\n");
    std::exit(1);
  }
  std::vector<double> ms;
  for (int i = 0; i < samples; ++i) {
    // Keys come as a fast typist's do, each after more than a batch window.
    std::this_thread::sleep_for(2 * pty::kBatchWindow);
    // The echo session is quiet between keys, so the first byte above this count is the reply. Its
    // time is stamped by the channel on delivery, which keeps this thread's wake-up delay out of
    // the sample.
    auto before = echo.channel->bytes();
    auto sent = Clock::now();
    sessions.write(echo.id, "a");
    auto arrived = echo.channel->wait_bytes_above(before, 10s);
    // A reply missing for 10 seconds stops the sampling; the printed sample count shows how many
    // were taken.
    if (!arrived) break;
    ms.push_back(std::chrono::duration<double, std::milli>(*arrived - sent).count());
  }
  std::sort(ms.begin(), ms.end());
  // The index is clamped to the last sample: with 100 samples p99 is index 99, the largest.
  // Without samples the result is 0.
  auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
  std::uint64_t flooded = 0;
  for (const auto& f : floods) flooded += f.channel->bytes();
  std::printf("  %2d flooding  p50 %6.2f ms  p99 %6.2f ms  batch window %lld ms  (%zu samples, flooders moved %.0f MiB)\n",
              flooders, at(0.50), at(0.99), static_cast<long long>(pty::kBatchWindow.count()), ms.size(), mib(flooded));
  sessions.close_all();
}

std::int64_t heap_bytes() { return static_cast<std::int64_t>(::mallinfo2().uordblks); }

// Run first, in a fresh process, so freed memory of earlier runs does not
// hide what the sessions take.
void memory(int session_count, const std::string& home) {
  pty::PtySessions sessions;
  // Signed, so that memory that shrinks between two readings gives a negative difference and does
  // not wrap.
  auto before = static_cast<std::int64_t>(resident_bytes());
  auto heap_before = heap_bytes();
  std::vector<Session> open;
  for (int i = 0; i < session_count; ++i) open.push_back(open_session(sessions, home));
  for (auto& s : open) s.channel->wait_bytes_above(0, 10s);  // each shell printed its prompt
  auto idle = static_cast<std::int64_t>(resident_bytes());
  auto heap_idle = heap_bytes();
  // Fills the scrollback with 300,000 x characters, then keeps the session open and silent so that
  // the reading is taken at rest.
  for (auto& s : open) run_in(sessions, s, "head -c 300000 /dev/zero | tr '\\0' x; exec sleep 100000");
  // The wait is for strictly more than 300,000 bytes; the prompt and the echoed command line
  // supply the excess.
  for (auto& s : open) s.channel->wait_bytes_above(300000, 30s);
  auto full = static_cast<std::int64_t>(resident_bytes());
  auto heap_full = heap_bytes();
  ::malloc_trim(0);  // what is left once free memory goes back to the system
  auto trimmed = static_cast<std::int64_t>(resident_bytes());
  // KiB per session: a growth of 6,553,600 bytes over 64 sessions is 100 KiB each.
  auto per = [&](std::int64_t delta) { return static_cast<double>(delta) / 1024.0 / session_count; };
  std::printf("  idle session             %7.1f KiB resident, %7.1f KiB heap each (%d sessions)\n", per(idle - before),
              per(heap_idle - heap_before), session_count);
  // These differences start from the reading before any session was opened, so they include the
  // idle cost.
  std::printf("  full scrollback session  %7.1f KiB resident (%.1f KiB after malloc_trim), %7.1f KiB main-arena heap each "
              "(scrollback %zu B)\n",
              per(full - before), per(trimmed - before), per(heap_full - heap_before),
              sessions.find(open.front().id)->stream->scrollback_size());
  sessions.close_all();
}

}  // namespace
}  // namespace zarn::bench

int main(int argc, char** argv) {
  using namespace zarn::bench;
  // Must come before anything is printed, since in the child standard output is the terminal being
  // measured.
  if (argc == 4 && std::string(argv[1]) == "--generate") return generate(argv[2], argv[3]);
  bool quick = std::getenv("ZARN_BENCH_QUICK") != nullptr;
  std::uint64_t bytes = quick ? (32ull << 20) : (256ull << 20);
  std::string home = "/tmp";

  std::ifstream loadavg("/proc/loadavg");
  std::string load;
  std::getline(loadavg, load);
  std::printf("terminal engine benchmark (load average %s, %ld cores)\n", load.c_str(), ::sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("throughput: child -> terminal -> reader -> flusher -> JSON message -> channel\n");
  std::printf("memory\n");
  memory(quick ? 16 : 64, home);
  throughput("plain", bytes, home);
  throughput("escapes", bytes, home);
  std::printf("echo latency: one byte to cat until it arrives on the channel\n");
  for (int flooders : {0, 4, 16}) latency(flooders, quick ? 100 : 400, home);
  return 0;
}
