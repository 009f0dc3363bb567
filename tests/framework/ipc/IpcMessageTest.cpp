// Which posts are calls at all (this launch's key), what a call carries, and
// the reply text the page reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "framework/ipc/IpcMessage.hpp"
#include "framework/ipc/LaunchKey.hpp"

namespace zarn::framework {
namespace {

// Follows a call from the raw post to the reply text. decode_ipc_message has two ways to report
// trouble: a post with a wrong key or without usable page, number or command comes back as an
// error, while one with bad arguments still decodes and carries the fault in bad_args. The second
// kind keeps its page and number, so it can be answered as that call. The launch key and the reply
// encoding are tested on their own.
const std::string kKey(64, 'a');

// Valid in every field, so a refused row owes its refusal to the one change it makes.
RawIpcMessage good_post() {
  RawIpcMessage raw;
  raw.key = kKey;
  raw.page = "page-1";
  raw.seq = 7;
  raw.command = "pty_write";
  raw.args_json = R"({"id":"x","data":"ls\r"})";
  return raw;
}

// generate() can come back without a key, so both results are checked before they are used. The
// text is 64 lower-case hex digits.
TEST(LaunchKey, FreshPerLaunchAndMatchedExactly) {
  auto first = LaunchKey::generate();
  auto second = LaunchKey::generate();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->text().size(), 64u);
  EXPECT_EQ(first->text().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first->text(), second->text()) << "each launch gets its own key";

  std::string off_by_one = first->text();
  // Swaps the last digit for another valid one, so length and the first 63 characters still agree
  // and only a comparison that goes to the end can tell the two apart.
  off_by_one.back() = off_by_one.back() == '0' ? '1' : '0';
  struct Row {
    const char* what;
    std::string candidate;
    bool matches;
  } rows[] = {
      {"the key", first->text(), true},
      {"another launch's key", second->text(), false},
      {"last digit differs", off_by_one, false},
      {"a prefix", first->text().substr(0, 63), false},
      {"longer", first->text() + "0", false},
      {"empty", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(first->matches(row.candidate), row.matches);
  }
  EXPECT_FALSE(LaunchKey("").matches("")) << "an empty key never lets anything in";
}

// The number arrives as a double, which is why fractions, NaN and huge values have to be turned
// down here. 1e300 is a whole number, but at that size doubles lie so far apart that neighbouring
// call numbers could not be told from each other.
TEST(IpcMessage, RefusesPostsThatAreNotCalls) {
  LaunchKey key(kKey);
  struct Row {
    const char* what;
    void (*change)(RawIpcMessage&);
    Refusal kind;
  } rows[] = {
      {"no key", [](RawIpcMessage& m) { m.key.reset(); }, Refusal::WrongKey},
      {"a wrong key", [](RawIpcMessage& m) { m.key = std::string(64, 'b'); }, Refusal::WrongKey},
      {"no page", [](RawIpcMessage& m) { m.page.reset(); }, Refusal::Malformed},
      {"an empty page", [](RawIpcMessage& m) { m.page = ""; }, Refusal::Malformed},
      {"no number", [](RawIpcMessage& m) { m.seq.reset(); }, Refusal::Malformed},
      {"a negative number", [](RawIpcMessage& m) { m.seq = -1; }, Refusal::Malformed},
      {"a fraction", [](RawIpcMessage& m) { m.seq = 1.5; }, Refusal::Malformed},
      {"not a number", [](RawIpcMessage& m) { m.seq = std::nan(""); }, Refusal::Malformed},
      {"beyond exact integers", [](RawIpcMessage& m) { m.seq = 1e300; }, Refusal::Malformed},
      {"no command", [](RawIpcMessage& m) { m.command.reset(); }, Refusal::Malformed},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto raw = good_post();
    row.change(raw);
    auto decoded = decode_ipc_message(key, raw);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().kind, row.kind);
    EXPECT_TRUE(decoded.error().text.starts_with(kRefusedText));
  }
}

// `levels` arrays, each inside the one before.
json nested(int levels) {
  // The innermost empty array is already level one, so the loop adds levels - 1 around it:
  // nested(3) is [[[]]].
  json value = json::array();
  for (int i = 1; i < levels; ++i) value = json::array({std::move(value)});
  return value;
}

// The outer object counts as a level: {"a": ...} around 255 arrays makes 256 and passes, around
// 256 arrays it makes 257 and is refused. Brackets inside a string add nothing, so a thousand of
// them pass.
TEST(IpcMessage, CarriesArgumentsOrBytes) {
  LaunchKey key(kKey);
  struct Row {
    const char* what;
    std::optional<std::string> args_json;
    std::optional<std::vector<std::uint8_t>> bytes;
    // Holds either JSON or raw bytes. An empty byte list stays bytes and does not turn into the
    // empty object that missing or null arguments give.
    InvokeBody body;
    std::optional<std::string> bad_args;
  } rows[] = {
      {"an object", R"({"id":"x"})", std::nullopt, json{{"id", "x"}}, std::nullopt},
      {"no arguments", std::nullopt, std::nullopt, json::object(), std::nullopt},
      {"null arguments", "null", std::nullopt, json::object(), std::nullopt},
      {"bytes", std::nullopt, std::vector<std::uint8_t>{0, 255, 10}, std::vector<std::uint8_t>{0, 255, 10}, std::nullopt},
      {"empty bytes", std::nullopt, std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{}, std::nullopt},
      {"a number", "5", std::nullopt, json::object(), "invalid args for command `pty_write`: the arguments must be an object"},
      {"a list", "[1]", std::nullopt, json::object(), "invalid args for command `pty_write`: the arguments must be an object"},
      {"not JSON", "{", std::nullopt, json::object(), "invalid args for command `pty_write`: the arguments are not JSON"},
      {"nested 256 levels", "{\"a\":" + std::string(255, '[') + std::string(255, ']') + "}", std::nullopt,
       json{{"a", nested(255)}}, std::nullopt},
      {"nested 257 levels", "{\"a\":" + std::string(256, '[') + std::string(256, ']') + "}", std::nullopt,
       json::object(), "invalid args for command `pty_write`: the arguments nest deeper than 256 levels"},
      {"brackets inside strings", "{\"a\":\"" + std::string(1000, '[') + "\\\"{\"}", std::nullopt,
       json{{"a", std::string(1000, '[') + "\"{"}}, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto raw = good_post();
    // Both fields are overwritten even when the row leaves them empty, or the arguments from
    // good_post would slip into the rows for bytes and for no arguments.
    raw.args_json = row.args_json;
    raw.bytes = row.bytes;
    auto decoded = decode_ipc_message(key, raw);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->page, "page-1");
    EXPECT_EQ(decoded->seq, 7u);
    EXPECT_EQ(decoded->command, "pty_write");
    EXPECT_EQ(decoded->bad_args, row.bad_args);
    // With bad arguments the body is not compared, so the empty object in those rows is only a
    // filler.
    if (!row.bad_args) {
      EXPECT_EQ(decoded->body, row.body);
    }
  }
}

// The JSON library's dump throws by default on a string that is not UTF-8, which would leave the
// page's promise open; the bad byte has to become U+FFFD instead. The split literals keep the b
// from being read as part of the hex escape.
TEST(IpcMessage, ReplyTextNeverThrows) {
  EXPECT_EQ(encode_reply(true, json{{"a", 1}}), R"([true,{"a":1}])");
  EXPECT_EQ(encode_reply(false, "Command nope not found"), R"([false,"Command nope not found"])");
  EXPECT_EQ(encode_reply(true, nullptr), "[true,null]");
  // A command result carrying bytes that are not UTF-8 still answers.
  EXPECT_EQ(encode_reply(true, std::string("a\xff" "b")), "[true,\"a\xef\xbf\xbd" "b\"]");
}

}  // namespace
}  // namespace zarn::framework
