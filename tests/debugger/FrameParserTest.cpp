// The framing rules, fed as lists of chunks to the pure parser: what decides
// a body's length, what is passed over, and the bounds that keep a broken or
// hostile adapter from growing the buffer without limit.
#include <gtest/gtest.h>

#include <vector>

#include "debugger/FrameParser.hpp"

namespace zarn::debugger {
namespace {

// Empties the parser after each chunk, before the next is fed. One chunk may therefore yield
// several messages, and a frame split over chunks yields its message only after the chunk that
// completes it.
std::vector<json> parse_chunks(const std::vector<std::string>& chunks, FrameLimits limits = {}) {
  FrameParser parser(limits);
  std::vector<json> messages;
  for (const auto& chunk : chunks) {
    parser.feed(chunk);
    while (auto message = parser.next()) messages.push_back(*message);
  }
  return messages;
}

// The (1, c) arguments pick the string constructor that takes a count and a character, so each
// chunk is exactly one byte, NUL included.
std::vector<std::string> one_byte_each(const std::string& bytes) {
  std::vector<std::string> chunks;
  for (char c : bytes) chunks.emplace_back(1, c);
  return chunks;
}

TEST(FrameParser, HeaderAndBodyRules) {
  struct Row {
    const char* why;
    std::vector<std::string> chunks;
    std::vector<json> messages;
  };
  // A discarded block has no body: reading goes on right after its blank line, which is where
  // these rows put the next header. A block with a good length but a bad body is different, as its
  // counted bytes are consumed first: length 4 takes "{} x", which is not JSON, and the next
  // header starts directly behind the x. 18446744073709551616 is 2^64, one more than 64 bits can
  // hold.
  const Row rows[] = {
      {"lower-case name", {"content-length: 2\r\n\r\n{}"}, {json::object()}},
      {"blanks around the value", {"Content-Length:   2  \r\n\r\n{}"}, {json::object()}},
      {"a leading plus sign", {"Content-Length: +17\r\n\r\n{\"seq\":1,\"x\":[9]}"}, {json{{"seq", 1}, {"x", {9}}}}},
      {"-1 discards the block", {"Content-Length: -1\r\n\r\nContent-Length: 2\r\n\r\n[]"}, {json::array()}},
      {"abc discards the block", {"Content-Length: abc\r\n\r\nContent-Length: 1\r\n\r\n7"}, {json(7)}},
      {"a value past 64 bits discards the block",
       {"Content-Length: 18446744073709551616\r\n\r\nContent-Length: 1\r\n\r\n7"}, {json(7)}},
      {"the name alone without a colon discards the block",
       {"Content-Length\r\n\r\nContent-Length: 1\r\n\r\n5"}, {json(5)}},
      {"Content-Type first, then the length", {"Content-Type: x\r\nContent-Length: 2\r\n\r\n{}"}, {json::object()}},
      {"of two lengths the first decides", {"Content-Length: 1\r\nContent-Length: 2\r\n\r\n3"}, {json(3)}},
      {"a block without any length", {"X: 1\r\n\r\nContent-Length: 2\r\n\r\n[]"}, {json::array()}},
      {"a header that is not UTF-8", {"Content-Length: 2\xFF\r\n\r\nContent-Length: 2\r\n\r\n{}"}, {json::object()}},
      {"two frames in one chunk, in order",
       {"Content-Length: 1\r\n\r\n1Content-Length: 1\r\n\r\n2"}, {json(1), json(2)}},
      {"a header split across chunks", {"Content-Le", "ngth: 2\r", "\n\r", "\n{", "}"}, {json::object()}},
      {"length 0 emits nothing and the next frame still arrives",
       {"Content-Length: 0\r\n\r\nContent-Length: 2\r\n\r\n{}"}, {json::object()}},
      {"trailing text after the value drops the body",
       {"Content-Length: 4\r\n\r\n{} xContent-Length: 1\r\n\r\n1"}, {json(1)}},
      {"white space around the value is fine", {"Content-Length: 6\r\n\r\n \n{}\r\n"}, {json::object()}},
      {"a body that is not JSON is dropped and the session goes on",
       {"Content-Length: 3\r\n\r\nnotContent-Length: 4\r\n\r\ntrue"}, {json(true)}},
      {"a string body", {"Content-Length: 4\r\n\r\n\"hi\""}, {json("hi")}},
      {"an incomplete body waits", {"Content-Length: 5\r\n\r\n[1,"}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // Comparing whole vectors checks the number and order of the messages too, so a stray extra
    // message fails the row.
    EXPECT_EQ(parse_chunks(row.chunks), row.messages);
  }
}

TEST(FrameParser, FrameArrivingOneByteAtATimeIsEmittedOnceWhenComplete) {
  std::string bytes = "Content-Length: 26\r\n\r\n{\"seq\":1,\"type\":\"request\"}";
  FrameParser parser;
  int emitted = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    parser.feed(bytes.substr(i, 1));
    while (parser.next()) {
      ++emitted;
      // The header takes 22 bytes with its blank line and the body 26, so the only index at which
      // a message may appear is 47.
      EXPECT_EQ(i, bytes.size() - 1) << "emitted before the last byte";
    }
  }
  EXPECT_EQ(emitted, 1);
  // Two frames back to back, still byte by byte: the end of the first must leave nothing behind
  // that spoils the header of the second.
  EXPECT_EQ(parse_chunks(one_byte_each(bytes + bytes)).size(), 2u);
}

TEST(FrameParser, OversizedBodyIsSkippedAndFramingStaysInStep) {
  FrameLimits limits;
  limits.max_body = 100;
  std::string huge(1000, '[');  // would be far too deep as well
  // The 1000 body bytes arrive as 400 and 600, so the parser has to remember across calls how many
  // are still to be skipped. One byte too few or too many would damage the next header, and the
  // final {} would not come out.
  auto messages = parse_chunks({"Content-Length: 1000\r\n\r\n", huge.substr(0, 400), huge.substr(400),
                                "Content-Length: 2\r\n\r\n{}"},
                               limits);
  EXPECT_EQ(messages, std::vector<json>{json::object()});

  // A length near the top of the 64-bit range does not overflow anything.
  FrameParser parser(limits);
  // This is 2^64 - 1, the largest value that still fits, so it counts as a length. Adding the
  // header's size to it would wrap around to a small number and end the skip early.
  parser.feed("Content-Length: 18446744073709551615\r\n\r\n" + std::string(5000, 'x'));
  EXPECT_FALSE(parser.next());
  EXPECT_EQ(parser.buffered(), 0u) << "skipped bytes are not kept";
}

TEST(FrameParser, BytesWithoutHeaderEndStayBounded) {
  FrameLimits limits;
  limits.max_header = 1024;
  FrameParser parser(limits);
  std::string garbage(4096, 'g');
  for (int i = 0; i < 256; ++i) {  // 1 MiB in all
    parser.feed(garbage);
    EXPECT_FALSE(parser.next());
    // The bound allows one chunk on top of the header limit: 1024 + 4096 = 5120 bytes, however
    // much has been fed.
    ASSERT_LE(parser.buffered(), limits.max_header + garbage.size());
  }
  // The last bytes are kept, so a header end split over the cut still counts.
  parser.feed("\r\n\r");
  EXPECT_FALSE(parser.next());
  // The line feed completes the blank line begun in the previous chunk. That closes the garbage as
  // a block without a length, and the real header after it is read normally.
  parser.feed("\nContent-Length: 2\r\n\r\n{}");
  auto message = parser.next();
  ASSERT_TRUE(message);
  EXPECT_EQ(*message, json::object());
}

TEST(FrameParser, DeepNestingIsDropped) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  FrameLimits limits;
  limits.max_depth = 50;
  auto frame = [](const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; };
  auto messages = parse_chunks({frame(nested(51)), frame(nested(50)), frame("[\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"]")}, limits);
  // Depth 51 is dropped and depth 50, exactly the limit, passes. The third body is one array
  // around a string, so its real depth is 1. The count is asserted first because the next lines
  // index into the vector.
  ASSERT_EQ(messages.size(), 2u) << "brackets inside strings do not count";
  EXPECT_TRUE(messages[0].is_array());
  EXPECT_TRUE(messages[1][0].is_string());
}

}  // namespace
}  // namespace zarn::debugger
