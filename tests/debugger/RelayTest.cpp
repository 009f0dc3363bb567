// The relay through the real reader and forwarders: the fake adapter writes
// scripted bytes, in chunks that each reach the reader in a read of their
// own, and the page must get exactly the well-formed messages, in order,
// then one exit event. Diagnostic bytes that are not UTF-8 arrive replaced.
#include <gtest/gtest.h>

#include "DebugHarness.hpp"

namespace zarn::debugger {
namespace {

using testing::DebugHarness;
using testing::fake;
using zarn::testing::TempDir;

std::string framed(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

TEST(MessageRelay, ScriptedOutputThroughTheReader) {
  struct Row {
    const char* why;
    std::string bytes;
    std::size_t chunk;
    std::vector<json> messages;
  };
  const std::string two = framed(R"({"seq":1})") + framed(R"({"seq":2})");
  const Row rows[] = {
      {"several messages in one read", two, 4096, {json{{"seq", 1}}, json{{"seq", 2}}}},
      {"headers split, one byte per read", two, 1, {json{{"seq", 1}}, json{{"seq", 2}}}},
      {"a split inside CR LF CR LF", two, 19, {json{{"seq", 1}}, json{{"seq", 2}}}},
      {"a header block larger than the first buffer",
       "X-Padding: " + std::string(40000, 'p') + "\r\n" + framed("[1]"), 8192, {json{1}}},
      {"a bad length is passed over", "Content-Length: x1\r\n\r\n" + framed("2"), 7, {json(2)}},
      {"a body that is not JSON is dropped and the relay goes on", framed("{oops}") + framed("true"), 5, {json(true)}},
      {"a body larger than one read", framed(json{{"text", std::string(100000, 'b')}}.dump()), 65536,
       {json{{"text", std::string(100000, 'b')}}}},
  };
  DebugHarness h;
  TempDir dir;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto script = dir.write("script", row.bytes);
    auto id = h.start(fake({"script", script.string(), std::to_string(row.chunk)}));
    ASSERT_TRUE(h.wait_for_exit(id));
    EXPECT_EQ(h.messages(id), row.messages);
    EXPECT_EQ(h.exits(id), 1);
  }
}

TEST(MessageRelay, ManyMessagesKeepTheirOrder) {
  std::string bytes;
  for (int i = 0; i < 500; ++i) bytes += framed(json{{"seq", i}, {"type", "event"}}.dump());
  DebugHarness h;
  TempDir dir;
  auto id = h.start(fake({"script", dir.write("script", bytes).string(), "1000"}));
  ASSERT_TRUE(h.wait_for_exit(id));
  auto messages = h.messages(id);
  ASSERT_EQ(messages.size(), 500u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(messages[i]["seq"], i);
}

TEST(MessageRelay, StderrThatIsNotUtf8ArrivesReplaced) {
  DebugHarness h;
  auto id = h.start(fake({"bad-stderr"}));
  ASSERT_TRUE(h.wait_for_exit(id));
  ASSERT_TRUE(h.wait_until([&] { return h.stderr_text(id).size() >= 20; }));
  EXPECT_EQ(h.stderr_text(id), "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes \xEF\xBF\xBD");
}

}  // namespace
}  // namespace zarn::debugger
