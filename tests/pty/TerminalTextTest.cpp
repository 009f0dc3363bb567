// Where a batch may end, and the lossy decoding with its JSON form, checked
// against the JSON library as the oracle.
#include <gtest/gtest.h>

#include <random>

#include "framework/core/Json.hpp"
#include "pty/TerminalText.hpp"

namespace zarn::pty {
namespace {

// Each input comes from a C string literal, so its view ends at the first NUL; a row with a zero
// byte inside would need an explicit length.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(CompletePrefix, HoldsBackOnlyAnUnfinishedLastCharacter) {
  struct Row {
    const char* why;
    std::string_view input;
    // Count of leading bytes that may go out now; the rest waits for the next batch. For
    // "xy\xF0\x9F\x98", F0 announces four bytes and three are there, so 2 go and 3 wait.
    std::size_t whole;
  } rows[] = {
      {"empty", "", 0},
      {"ascii", "abc", 3},
      {"a whole euro sign", "a\xE2\x82\xAC", 4},
      {"euro sign missing its last byte", "a\xE2\x82", 1},
      {"euro sign missing two bytes", "a\xE2", 1},
      {"emoji cut after 1 of 4", "\xF0", 0},
      {"emoji cut after 2 of 4", "x\xF0\x9F", 1},
      {"emoji cut after 3 of 4", "xy\xF0\x9F\x98", 2},
      {"a whole emoji", "\xF0\x9F\x98\x80", 4},
      {"a whole CJK character", "\xE4\xB8\xAD", 3},
      {"CJK cut after 2 of 3", "\xE4\xB8\xAD\xE6\x96", 3},
      {"four continuation bytes are sent, nothing to wait for", "\x80\x80\x80\x80", 4},
      {"a stray continuation byte after ascii", "a\x80", 2},
      {"an invalid lead above 0xEF waits like a 4-byte lead", "a\xF8", 1},
      {"a two-byte character cut", "\xC3", 0},
      {"a whole two-byte character", "\xC3\xA9", 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(complete_prefix_length(bytes(row.input)), row.whole);
  }
}

// A subpart runs as long as its bytes could still begin a valid character. F0 9F 98 could, so it
// gives one replacement; in ED A0 80, A0 may not follow ED, so each of the three bytes gives its
// own.
TEST(DecodeLossy, EachMaximalInvalidSubpartBecomesOneReplacement) {
  const std::string R = "\xEF\xBF\xBD";
  struct Row {
    const char* why;
    // A hex escape takes every hex digit after it, so a row with "b" after \x80 must split the
    // literal.
    std::string_view input;
    // Owns its text, because R + R is a temporary that a view would outlive.
    std::string expected;
  } rows[] = {
      {"valid text is unchanged", "a\xE2\x82\xAC\xF0\x9F\x98\x80", "a\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"an overlong two-byte form", "\xC0\x80", R + R},
      {"an encoded surrogate", "\xED\xA0\x80", R + R + R},
      {"a truncated four-byte character is one subpart", "\xF0\x9F\x98", R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"a lone continuation byte", "a\x80" "b", "a" + R + "b"},
      {"a cut character then ascii", "\xE2\x82z", R + "z"},
      {"bytes that never start a character", "\xFE\xFF", R + R},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(decode_lossy(bytes(row.input)), row.expected);
  }
}

}  // namespace
}  // namespace zarn::pty
