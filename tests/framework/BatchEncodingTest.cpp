// The two texts a batch travels as: lengths in the page's UTF-16 units, and
// text that the engine would refuse (not UTF-8, NUL) made safe.
#include <gtest/gtest.h>

#include "framework/ipc/BatchEncoding.hpp"

namespace zarn::framework {
namespace {

// Mends each row in place with make_page_safe and measures the mended text, so a row's units count
// the replacement characters and not the broken bytes; the second test does the same through
// encode_batch.
TEST(BatchEncoding, CountsThePagesUnitsAndMendsBrokenText) {
  struct Row {
    const char* what;
    std::string text;
    std::string safe;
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
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string text = row.text;
    make_page_safe(text);
    EXPECT_EQ(text, row.safe);
    // Order matters: "a" plus a two-byte stump becomes "a" and two U+FFFD, which is 3 units,
    // though the mended text is 7 bytes long.
    EXPECT_EQ(utf16_length(text), row.units);
  }
}

TEST(BatchEncoding, HeaderPairsEachIdWithItsLength) {
  // The repeated id 3 must yield two separate pairs in the given order. The middle text is 30
  // bytes but 28 units, since its four-byte character counts as two.
  Batch batch{{3, -1, 3}, {"\"a\"", "{\"event\":\"x\",\"payload\":\"\xF0\x9F\x98\x80\"}", "\"\xFF\""}};
  auto encoded = encode_batch(batch);
  EXPECT_EQ(encoded.header, "[[3,3],[-1,28],[3,3]]");
  EXPECT_EQ(encoded.body, "\"a\"{\"event\":\"x\",\"payload\":\"\xF0\x9F\x98\x80\"}\"\xEF\xBF\xBD\"");
  Batch empty;
  EXPECT_EQ(encode_batch(empty).header, "[]");
}

}  // namespace
}  // namespace zarn::framework
