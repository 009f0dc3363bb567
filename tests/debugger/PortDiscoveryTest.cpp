// Reading the port an adapter reports: which number of a line counts, and
// how the search ends on a real pipe (line limit, end of output, bad text,
// an endless line, silence past the deadline).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

#include "debugger/PortDiscovery.hpp"
#include "base/process/UniqueFd.hpp"

namespace zarn::debugger {
namespace {

using namespace std::chrono_literals;
using process::UniqueFd;

TEST(PortDiscovery, LastDigitRunOfALine) {
  struct Row {
    const char* line;
    std::optional<std::uint16_t> port;
  };
  const Row rows[] = {
      {"Listening on port 41231\n", 41231},
      {"listening at 127.0.0.1:5678\r\n", 5678},
      {"port 70000\n", std::nullopt},  // over 16 bits: passed over
      {"0\n", std::nullopt},           // zero is no port
      {"65535", 65535},
      {"port 0005000", 5000},          // leading zeros allowed
      {"no digits here\n", std::nullopt},
      {"v1.2 ready", 2},               // the last run wins, whatever it means
      {"99999999999999999999 then 12", 12},
      {"123456789012345678901234567890", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(port_in_line(row.line), row.port);
  }
}

struct Pipe {
  UniqueFd read, write;
  // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return from the function and
  // cannot be used in a constructor.
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    read.reset(fds[0]);
    write.reset(fds[1]);
  }
  // Nothing reads yet while this writes, so the text has to fit into the pipe's buffer. The
  // longest row is 9000 bytes, well below Linux's usual 64 KiB.
  void send(const std::string& text) { ASSERT_EQ(::write(write.get(), text.data(), text.size()), static_cast<ssize_t>(text.size())); }
};

std::string lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

TEST(PortDiscovery, SearchOverAPipe) {
  struct Row {
    const char* why;
    std::string output;
    bool close_after;
    std::optional<std::uint16_t> port;
  };
  // The 50-line limit is tested from both sides: 49 lines of noise leave room for the port line,
  // 50 do not. A line that is not UTF-8 ends the search, so the good port behind it is not
  // reported.
  const Row rows[] = {
      {"port on the 50th line", lines(49, "noise\n") + "port 4711\n", false, 4711},
      {"port on the 51st line is never read", lines(50, "noise\n") + "port 4711\n", false, std::nullopt},
      {"70000 passed over, then 5000", "port 70000\nport 5000\n", false, 5000},
      {"a last line without a newline counts at the end", "port 6000", true, 6000},
      {"output ends first", "starting\n", true, std::nullopt},
      {"a line that is not UTF-8", "bad \xFF\nport 5000\n", false, std::nullopt},
      {"an endless line", std::string(9000, 'x'), false, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    Pipe pipe;
    pipe.send(row.output);
    // Closing the write end gives the reader the end of output after the last byte. In the other
    // rows it stays open, so the search cannot count on that end.
    if (row.close_after) pipe.write.reset();
    auto found = discover_port(pipe.read.get(), std::chrono::steady_clock::now() + 5s);
    if (row.port) {
      ASSERT_TRUE(found) << found.error().message();
      EXPECT_EQ(*found, *row.port);
    } else {
      ASSERT_FALSE(found);
      EXPECT_EQ(found.error().message(), "spawn error: adapter did not report a port");
    }
  }
}

TEST(PortDiscovery, SilenceEndsAtTheDeadline) {
  Pipe pipe;
  // The deadline is computed from this same instant, so the lower bound below is exact. The write
  // end stays open and silent, which leaves the deadline as the only way out; the 3 s bound leaves
  // room for a slow machine.
  auto started = std::chrono::steady_clock::now();
  auto found = discover_port(pipe.read.get(), started + 200ms);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().message(), "spawn error: adapter did not report a port");
  EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

}  // namespace
}  // namespace zarn::debugger
