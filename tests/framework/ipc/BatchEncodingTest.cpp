// The two texts a batch travels as: lengths in the page's UTF-16 units, and
// text that the engine would refuse (not UTF-8, NUL) made safe.
#include <gtest/gtest.h>

#include "framework/ipc/BatchEncoding.hpp"

namespace zarn::framework {
namespace {

// Runs hand-written byte strings and small batches through make_page_safe and encode_batch and
// compares exact bytes and lengths. The first test covers the step for one text, which is mended
// in place while its length comes back as the result. The other two cover how those lengths end up
// beside the ids in a JSON header, while the mended texts are joined in the body with nothing
// between them. The header's lengths are therefore what tells where one text ends and the next
// begins.
TEST(BatchEncoding, CountsThePagesUnitsAndMendsBrokenText) {
  struct Row {
    const char* what;
    std::string text;
    std::string safe;
    // Counted after mending: each bad byte becomes one U+FFFD, which is three bytes long but a
    // single unit. "a\xE2\x82" has two bad bytes, so it counts 1 + 2 = 3.
    std::size_t units;
  } rows[] = {
      {"ASCII", "\"ls\"", "\"ls\"", 4},
      {"two-byte", "\xC3\xA9", "\xC3\xA9", 1},
      {"three-byte", "\xE2\x82\xAC", "\xE2\x82\xAC", 1},
      {"four-byte takes two units", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 2},
      {"a cut sequence", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD", 3},
      {"a stray continuation byte", "\x80z", "\xEF\xBF\xBDz", 2},
      {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", 2},
      {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 4},
      {"a NUL", std::string("a\0b", 3), "a\xEF\xBF\xBD" "b", 3},
      {"empty", "", "", 0},
      // Clean ASCII is read eight bytes at a time: faults inside and just
      // after such a word, and the bytes left after the last whole one.
      {"a NUL inside a word", std::string("abcdefghij\0lmnopq", 17), "abcdefghij\xEF\xBF\xBDlmnopq", 17},
      {"a stray byte at a word's first place", "abcdefgh\xFFjklmnop", "abcdefgh\xEF\xBF\xBDjklmnop", 16},
      {"a character after a whole word", "abcdefgh\xC3\xA9", "abcdefgh\xC3\xA9", 9},
      {"a four-byte character past two words", "0123456789abcdef\xF0\x9F\x98\x80", "0123456789abcdef\xF0\x9F\x98\x80", 18},
      {"a cut sequence at the very end of a run", "0123456789\xE2\x82", "0123456789\xEF\xBF\xBD\xEF\xBF\xBD", 12},
      {"DEL and the bytes below a space are kept", "\x01\x1b[0m\x7f\x7f\x7f\x7f\x7f", "\x01\x1b[0m\x7f\x7f\x7f\x7f\x7f", 10},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A copy, because make_page_safe rewrites its argument and the row is const; the call has to
    // come before the comparison with row.safe.
    std::string text = row.text;
    EXPECT_EQ(make_page_safe(text), row.units);
    EXPECT_EQ(text, row.safe);
  }
}

TEST(BatchEncoding, HeaderPairsEachIdWithItsLength) {
  Batch batch{{3, -1, 3}, {"\"a\"", "{\"event\":\"x\",\"payload\":\"\xF0\x9F\x98\x80\"}", "\"\xFF\""}};
  auto encoded = encode_batch(batch);
  // The event's 28 units are 13 for {"event":"x", then 10 for "payload": then 4 for the quoted
  // emoji, itself two units, and 1 for the closing brace. The third text counts 3 although its
  // replacement character makes it five bytes long in the body.
  EXPECT_EQ(encoded.header, "[[3,3],[-1,28],[3,3]]");
  EXPECT_EQ(encoded.body, "\"a\"{\"event\":\"x\",\"payload\":\"\xF0\x9F\x98\x80\"}\"\xEF\xBF\xBD\"");
  Batch empty;
  EXPECT_EQ(encode_batch(empty).header, "[]");
}

// A text message carries a third element, 1, in its header entry, while a JSON message keeps the
// two-element form. The event id overrides a kind of text, and an empty kinds list is accepted.
TEST(BatchEncoding, TextMessagesAreMarkedAndTravelUnescaped) {
  using enum MessageKind;
  struct Row {
    const char* what;
    Batch batch;
    std::string header;
    std::string body;
  } rows[] = {
      {"plain text", {{5}, {"ls -l\r\n"}, {text}}, "[[5,7,1]]", "ls -l\r\n"},
      {"escapes, quotes and backslashes stay single characters",
       {{5}, {"\x1b[31m\"a\\\x1b[0m"}, {text}}, "[[5,12,1]]", "\x1b[31m\"a\\\x1b[0m"},
      {"a four-byte character counts two units", {{5}, {"\xF0\x9F\x98\x80!"}, {text}}, "[[5,3,1]]", "\xF0\x9F\x98\x80!"},
      {"invalid bytes and NUL are replaced", {{5}, {std::string("a\xFF\0b", 4)}, {text}}, "[[5,4,1]]",
       "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
      {"mixed with JSON messages and an event after the output",
       {{5, 3, -1}, {"out", "\"j\"", "{\"event\":\"e\"}"}, {text, json, json}}, "[[5,3,1],[3,3],[-1,13]]",
       "out\"j\"{\"event\":\"e\"}"},
      {"an event is never a text message", {{-1}, {"{}"}, {text}}, "[[-1,2]]", "{}"},
      {"kinds left out are JSON", {{5, 5}, {"1", "2"}, {}}, "[[5,1],[5,1]]", "12"},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto encoded = encode_batch(row.batch);
    EXPECT_EQ(encoded.header, row.header);
    EXPECT_EQ(encoded.body, row.body);
  }
}

}  // namespace
}  // namespace zarn::framework
