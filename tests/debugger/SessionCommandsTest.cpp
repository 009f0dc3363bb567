// dap_start, dap_send and dap_stop through the real dispatcher against the
// fake adapter: the exact bytes a send writes, which transport a start picks,
// port discovery over a real adapter's output, the working folder, and every
// failure text (unknown ids, spawn errors, a stuck or dead adapter).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

#include "DebugHarness.hpp"

namespace zarn::debugger {
namespace {

using namespace std::chrono_literals;
using testing::DebugHarness;
using testing::fake;
using testing::marker;
using testing::pids_with_argument;
using zarn::testing::eventually;
using zarn::testing::process_gone;
using zarn::testing::TempDir;

// The length counts the bytes of the body alone, without the header or the blank line:
// framed("42") gives "Content-Length: 2", two line ends and then 42, which is 23 bytes in all.
std::string framed(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

// The adapter's work is checked twice: the relayed messages are compared as parsed JSON, and its
// standard error is compared byte for byte with the frames expected here. Parsed values cannot
// show blanks, so only the second comparison proves the compact form.
TEST(DebugSessions, SendWritesCompactSortedFramesAndTheEchoComesBack) {
  DebugHarness h;
  auto id = h.start(fake({"echo", "--stderr"}));
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(id.size(), 36u);
  // A UUID in text form has hyphens at positions 8, 13, 18 and 23, so position 14 opens the third
  // group, whose first digit is the version. The 36 characters are 32 hex digits and those four
  // hyphens.
  EXPECT_EQ(id[14], '4') << "a version-4 UUID: " << id;

  struct Row {
    const char* why;
    json message;
    std::string body;
  };
  const Row rows[] = {
      {"members in byte order, no blanks", json{{"seq", 1}, {"type", "request"}, {"command", "initialize"}},
       R"({"command":"initialize","seq":1,"type":"request"})"},
      {"a string is its own body", json("hi"), R"("hi")"},
      {"a number is its own body", json(42), "42"},
      {"nested members sorted too", json{{"b", {{"z", 1}, {"a", nullptr}}}, {"a", json::array()}},
       R"({"a":[],"b":{"a":null,"z":1}})"},
  };
  // Frames are added in the order they are sent, since standard error is one unbroken stream and
  // is compared as a whole at the end.
  std::string expected_bytes;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto sent = h.send(id, row.message);
    ASSERT_TRUE(sent.ok) << sent.error();
    EXPECT_TRUE(sent.value.is_null());
    expected_bytes += framed(row.body);
  }
  // The header is 16 bytes of name and blank, two digits and four bytes of line ends, which makes
  // 22.
  EXPECT_EQ(framed(rows[0].body).size(), 22u + 49u) << "the initialize example is 49 bytes";
  // Messages arrive some time after the sends return. The count has to be asserted before the loop
  // below, which indexes the list by row.
  ASSERT_TRUE(h.wait_until([&] { return h.messages(id).size() == std::size(rows); }));
  for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(h.messages(id)[i], rows[i].message) << i;
  // Waiting for at least the expected size, not for equality, lets surplus bytes end the wait and
  // show up in the comparison below instead of as a bare timeout.
  ASSERT_TRUE(h.wait_until([&] { return h.stderr_text(id).size() >= expected_bytes.size(); }));
  EXPECT_EQ(h.stderr_text(id), expected_bytes);

  // The exit event comes after the stop has answered, so it is awaited before the events and the
  // sessions are counted.
  EXPECT_TRUE(h.stop(id).ok);
  ASSERT_TRUE(h.wait_for_exit(id));
  EXPECT_EQ(h.exits(id), 1);
  EXPECT_EQ(h.debug_sessions->session_count(), 0u);
}

TEST(DebugSessions, TransportIsTcpOnlyWhenExactlyTcp) {
  struct Row {
    const char* why;
    json transport;  // null: the member is left out
    bool present;
  };
  const Row rows[] = {
      {"absent", nullptr, false},
      {"null", nullptr, true},
      {"upper case", "TCP", true},
      {"trailing blank", "tcp ", true},
  };
  DebugHarness h;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto args = fake({"echo"});
    // The flag and not the value decides whether the member is sent. The first two rows both hold
    // null, yet one leaves the member out and the other sends an explicit null.
    if (row.present) args["transport"] = row.transport;
    // An echo adapter never reports a port: only stdio can reach it.
    auto id = h.start(args);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(h.send(id, json{{"seq", 1}}).ok);
    EXPECT_TRUE(h.wait_for_message(id, [](const json& m) { return m == json{{"seq", 1}}; }));
    EXPECT_TRUE(h.stop(id).ok);
    EXPECT_TRUE(h.wait_for_exit(id));
  }
}

TEST(DebugSessions, TcpFindsThePortAndRelaysBothWays) {
  DebugHarness h;
  auto args = fake({"tcp", "49"});  // the port line is the 50th
  args["transport"] = "tcp";
  auto id = h.start(args);
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(h.send(id, json{{"command", "initialize"}, {"seq", 1}}).ok);
  // The result is dereferenced below, so the assertion must stop the test when no such message
  // came.
  auto echoed = h.wait_for_message(id, [](const json& m) { return m.contains("command"); });
  ASSERT_TRUE(echoed);
  EXPECT_EQ(*echoed, (json{{"command", "initialize"}, {"seq", 1}}));
  // Standard output after the port line goes on as diagnostic text; what the
  // discovery read beyond the port line is dropped.
  ASSERT_TRUE(h.wait_until([&] { return h.stderr_text(id).find("tcp stdout") != std::string::npos; }));
  // The absence is checked only once the other standard output text has arrived; before that it
  // would prove nothing.
  EXPECT_EQ(h.stderr_text(id).find("after the port"), std::string::npos);
  EXPECT_TRUE(h.stop(id).ok);
  EXPECT_TRUE(h.wait_for_exit(id));
}

TEST(DebugSessions, FailedStartsGiveTheirTextAndLeaveNoAdapter) {
  DebuggerLimits limits;
  // The silent adapter neither prints nor exits, so its row ends only when this deadline passes. A
  // short one keeps the test quick.
  limits.port_discovery = 300ms;
  DebugHarness h(limits);
  TempDir dir;
  struct Row {
    const char* why;
    json args;
    std::string error;  // the text, or its start when it ends in a port number
  };
  auto tcp = [](std::vector<std::string> args) {
    auto call = fake(std::move(args));
    call["transport"] = "tcp";
    return call;
  };
  const Row rows[] = {
      {"the port only on the 51st line", tcp({"tcp", "50"}), "spawn error: adapter did not report a port"},
      {"an adapter that exits at once", tcp({"exit"}), "spawn error: adapter did not report a port"},
      {"an adapter that never prints, past the deadline", tcp({"silent"}), "spawn error: adapter did not report a port"},
      {"a program that does not exist",
       json{{"command", "/nonexistent/adapter"}, {"args", json::array()}},
       "spawn error: /nonexistent/adapter: No such file or directory (os error 2)"},
      {"a name not on the search path",
       json{{"command", "no-such-adapter-anywhere"}, {"args", json::array()}},
       "spawn error: no-such-adapter-anywhere: No such file or directory (os error 2)"},
      {"a working folder that does not exist",
       json{{"command", DAP_FAKE_PATH}, {"args", {"echo"}}, {"cwd", (dir.path() / "missing").string()}},
       std::string("spawn error: ") + DAP_FAKE_PATH + ": No such file or directory (os error 2)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto tag = marker();
    auto args = row.args;
    // The tag goes last, behind the arguments the fake acts on, and serves to find the process by
    // its command line after a start that returned no session id.
    args["args"].push_back(tag);
    auto answer = h.call("dap_start", args);
    ASSERT_FALSE(answer.ok);
    // Only as many characters as the row holds are compared. An answer shorter than the row still
    // fails, because substr then returns all of it.
    EXPECT_EQ(answer.error().substr(0, row.error.size()), row.error);
    EXPECT_TRUE(eventually([&] { return pids_with_argument(tag).empty(); })) << "a failed start left its adapter running";
    EXPECT_EQ(h.debug_sessions->session_count(), 0u);
  }
  EXPECT_TRUE(h.debug_sessions->wait_for_relays(5s));
}

TEST(DebugSessions, RefusedConnectNamesThePortAndTheSystemText) {
  DebugHarness h;
  auto args = fake({"tcp-refused"});
  args["transport"] = "tcp";
  auto answer = h.call("dap_start", args);
  ASSERT_FALSE(answer.ok);
  // The port differs from run to run, so it is matched as digits. The dots are escaped, and the
  // pattern has to cover the whole text, not a part of it.
  EXPECT_THAT(answer.error(), ::testing::MatchesRegex(
                                  "spawn error: connect 127\\.0\\.0\\.1:[0-9]+: Connection refused \\(os error 111\\)"));
}

TEST(DebugSessions, WorkingFolderIsSetOnlyWhenGiven) {
  DebugHarness h;
  TempDir dir;
  struct Row {
    const char* why;
    json cwd;
    std::filesystem::path expected;
  };
  // The kernel reports the folder with links resolved, so the first row holds only while the
  // temporary folder's path contains no symbolic link.
  const Row rows[] = {
      {"a folder is applied", dir.path().string(), dir.path()},
      {"empty inherits ours", "", std::filesystem::current_path()},
      {"null inherits ours", nullptr, std::filesystem::current_path()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto tag = marker();
    // dap_start answers with a session id and no pid, so the tag is what leads from the session to
    // its entry in /proc.
    auto args = fake({"echo", tag});
    args["cwd"] = row.cwd;
    auto id = h.start(args);
    // The start returns once the adapter has exec'd, but the kernel fills
    // in its argument list a moment later: until then its cmdline reads empty.
    std::vector<pid_t> pids;
    // The list from the last poll is kept by the assignment inside the condition. Asking for
    // exactly one match makes pids[0] valid below.
    ASSERT_TRUE(eventually([&] { return (pids = pids_with_argument(tag)).size() == 1; }));
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pids[0]) + "/cwd"), row.expected);
    EXPECT_TRUE(h.stop(id).ok);
    EXPECT_TRUE(h.wait_for_exit(id));
  }
}

TEST(DebugSessions, UnknownIdsAndASecondStop) {
  DebugHarness h;
  // This has the shape of a real version-4 id, so the refusal comes from the lookup and not from a
  // malformed id.
  const std::string unknown = "00000000-0000-4000-8000-000000000000";
  EXPECT_EQ(h.send(unknown, json::object()).error(), "debug session not found: " + unknown);
  EXPECT_EQ(h.stop(unknown).error(), "debug session not found: " + unknown);

  auto id = h.start(fake({"echo"}));
  EXPECT_TRUE(h.stop(id).ok);
  // No wait for the exit comes between the two stops: the id must be unknown as soon as the first
  // stop has answered.
  EXPECT_EQ(h.stop(id).error(), "debug session not found: " + id);
  ASSERT_TRUE(h.wait_for_exit(id));
  EXPECT_EQ(h.send(id, json::object()).error(), "debug session not found: " + id);
  // The refused second stop must not add an exit event of its own.
  EXPECT_EQ(h.exits(id), 1);
}

TEST(DebugSessions, SendNeverBlocksOnAStuckOrDeadAdapter) {
  DebuggerLimits limits;
  limits.write = 300ms;
  DebugHarness h(limits);

  // An adapter that never reads: the pipe fills and the write gives up.
  auto stuck = h.start(fake({"silent"}));
  // One MiB is far more than the 64 KiB a Linux pipe holds by default, so the write is bound to
  // stall partway through the frame.
  json big = {{"data", std::string(1 << 20, 'x')}};
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(h.send(stuck, big).error(), "io error: write timed out");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  // The second frame is only 23 bytes long, but it must be refused too.
  EXPECT_EQ(h.send(stuck, json::object()).error(), "io error: write timed out")
      << "a frame cut short leaves the stream out of step";

  // An adapter whose input is closed: a broken pipe, and no SIGPIPE ends us.
  auto deaf = h.start(fake({"close-stdin"}));
  std::string error;
  // A send that succeeds reads as "null" here. The adapter may not have closed its input when the
  // start returns, so early sends can still succeed and the poll goes on until one fails.
  ASSERT_TRUE(eventually([&] {
    error = h.send(deaf, json::object()).error();
    return error != "null";
  }));
  EXPECT_EQ(error, "io error: Broken pipe (os error 32)");

  // Had SIGPIPE been raised with its default action, the process would be gone already; had it
  // been blocked, it would be pending. This check covers the second case.
  sigset_t pending;
  ::sigpending(&pending);
  EXPECT_FALSE(::sigismember(&pending, SIGPIPE));
  // A failed write does not remove the session: both ids can still be stopped, and each still gets
  // its exit.
  for (const auto& id : {stuck, deaf}) {
    EXPECT_TRUE(h.stop(id).ok);
    EXPECT_TRUE(h.wait_for_exit(id));
  }
}

}  // namespace
}  // namespace zarn::debugger
