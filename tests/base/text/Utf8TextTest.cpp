// Lossy decoding, the validity check and the white space trim that every
// subsystem uses to turn outside bytes into interface text.
#include <gtest/gtest.h>

#include "base/text/Utf8Text.hpp"

namespace zarn::text {
namespace {

using std::string_literals::operator""s;

// The three bytes EF BF BD are themselves valid UTF-8. Expected texts are built by adding R once
// per replacement, so the number of R terms in a row is the number of invalid pieces the decoder
// must find.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// Every row feeds both the decoder and the validity check. In the last row F1 80 80 is cut short
// by E1, E1 80 by C2 and C2 by the letter b, which gives one R each. The later 80 gives one, and
// 80 BF gives two because neither byte can start a character.
TEST(Utf8Text, DecodesEachMaximalInvalidSubpartToOneReplacement) {
  struct Row {
    const char* why;
    // A hex escape takes in as many hex digits as follow it, so a literal is split wherever a
    // letter such as b, c or d comes next. The s suffix keeps the length of the NUL row, which a
    // plain literal would end at the zero byte.
    std::string bytes;
    std::string text;
  } rows[] = {
      {"empty", "", ""},
      {"one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"the smallest of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80"},
      {"next to the surrogates", "\xED\x9F\xBF\xEE\x80\x80", "\xED\x9F\xBF\xEE\x80\x80"},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"NUL is text", "a\0b"s, "a\0b"s},
      {"U+FFFD itself", R, R},
      {"a Latin-1 byte", "caf\xE9!", "caf" + R + "!"},
      {"a stray continuation byte", "a\x80z", "a" + R + "z"},
      {"each stray continuation byte", "\x80\xBF", R + R},
      {"bytes that never lead", "\xC0\xC1\xF5\xF8\xFE\xFF", R + R + R + R + R + R},
      {"a two-byte overlong: each byte", "\xC0\xAF", R + R},
      {"a three-byte overlong", "\xE0\x80\xAF", R + R + R},
      {"a four-byte overlong", "\xF0\x80\x80\xAF", R + R + R + R},
      {"an encoded surrogate: each byte", "\xED\xA0\x80", R + R + R},
      {"the last surrogate", "\xED\xBF\xBF", R + R + R},
      {"just above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"a lead past F4", "\xF5\x80\x80\x80", R + R + R + R},
      {"a cut three-byte sequence is one", "a\xE2\x82z", "a" + R + "z"},
      {"a cut four-byte sequence is one", "ok\xF0\x9F\x98", "ok" + R},
      {"a lead byte at the end", "x\xC3", "x" + R},
      {"a cut sequence before a character", "\xE2\x82\xC3\xA9", R + "\xC3\xA9"},
      {"the standard's example", "a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d",
       "a" + R + R + R + "b" + R + "c" + R + R + "d"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(decode_lossy_utf8(row.bytes), row.text);
    // Decoding leaves valid bytes alone and changes invalid ones, so a text is valid exactly when
    // it equals its decoded form. No separate flag per row is needed, and U+FFFD in the input
    // still counts as valid.
    EXPECT_EQ(is_valid_utf8(row.bytes), row.bytes == row.text);
  }
}

// The offsets 0, 1, 3 and 6 are where the characters start, each being the sum of the lengths
// before it. Cutting the text to 8 bytes leaves F0 9F at offset 6, so the answer is 8 - 6 = 2 and
// not the 4 that the lead byte announces.
TEST(Utf8Text, CodePointLengthStopsAtTheEnd) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(code_point_length(text, 0), 1u);
  EXPECT_EQ(code_point_length(text, 1), 2u);
  EXPECT_EQ(code_point_length(text, 3), 3u);
  EXPECT_EQ(code_point_length(text, 6), 4u);
  EXPECT_EQ(code_point_length(text.substr(0, 8), 6), 2u) << "a cut character";
}

TEST(Utf8Text, TrimsUnicodeWhiteSpace) {
  // All 25 White_Space code points.
  const std::string every_white = "\t\n\v\f\r \xC2\x85\xC2\xA0\xE1\x9A\x80"
                                  "\xE2\x80\x80\xE2\x80\x81\xE2\x80\x82\xE2\x80\x83\xE2\x80\x84\xE2\x80\x85"
                                  "\xE2\x80\x86\xE2\x80\x87\xE2\x80\x88\xE2\x80\x89\xE2\x80\x8A"
                                  "\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80";
  struct Row {
    const char* why;
    std::string text;
    // Only the end is trimmed here, so leading white space must still be present. The next column
    // has both ends trimmed.
    std::string end_trimmed;
    std::string trimmed;
  } rows[] = {
      {"empty", "", "", ""},
      {"ASCII blanks and line ends", "  a b \r\n\t\v\f", "  a b", "a b"},
      {"every white space character", every_white + "x" + every_white, every_white + "x", "x"},
      {"only white space", every_white, "", ""},
      {"inner white space stays", "\xC2\xA0" "a\xE3\x80\x80" "b ", "\xC2\xA0" "a\xE3\x80\x80" "b",
       "a\xE3\x80\x80" "b"},
      {"zero-width space, its no-break form and the vowel separator are not white space",
       "\xE2\x80\x8B\xEF\xBB\xBF\xE1\xA0\x8E", "\xE2\x80\x8B\xEF\xBB\xBF\xE1\xA0\x8E",
       "\xE2\x80\x8B\xEF\xBB\xBF\xE1\xA0\x8E"},
      {"neither are the information separators", "\x1C" "a\x1F", "\x1C" "a\x1F", "\x1C" "a\x1F"},
      {"the bytes 85 and A0 alone are not NEL and no-break space", "\x85" "a\xA0", "\x85" "a\xA0", "\x85" "a\xA0"},
      {"trimming stops at a cut sequence", " \xE2\x80 ", " \xE2\x80", "\xE2\x80"},
      {"and at stray continuation bytes", " \x80\x80\x80\x80 ", " \x80\x80\x80\x80", "\x80\x80\x80\x80"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(trim_white_end(row.text), row.end_trimmed);
    EXPECT_EQ(trim_white(row.text), row.trimmed);
    // Blank means that nothing is left after trimming both ends, so the empty text counts as blank
    // too.
    EXPECT_EQ(is_blank(row.text), row.trimmed.empty());
  }
}

}  // namespace
}  // namespace zarn::text
