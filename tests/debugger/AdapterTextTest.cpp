// Lossy decoding of adapter output and the Unicode trim of header names and
// values: the bytes an adapter may send that are not clean text.
#include <gtest/gtest.h>

#include "debugger/AdapterText.hpp"

namespace zarn::debugger {
namespace {

// U+FFFD as UTF-8 bytes. It is a std::string, not a char array, so that the rows can join it to
// literals with +.
const std::string kReplacement = "\xEF\xBF\xBD";

// A lead byte and the valid continuation bytes after it fall together: E2 82 is a proper start of
// a character, so it gives one replacement. ED may only be followed by 80 to 9F, so in ED A0 80
// the lead fails alone and the two bytes left over are strays: three replacements.
TEST(AdapterText, LossyDecodingReplacesEachMaximalInvalidPart) {
  struct Row {
    const char* why;
    std::string bytes;
    std::string text;
  };
  const Row rows[] = {
      {"clean text passes", "ok \xC3\xA9", "ok \xC3\xA9"},
      {"a stray continuation byte", "a\x80z", "a" + kReplacement + "z"},
      {"two invalid bytes are two replacements", "\xFF\xFE", kReplacement + kReplacement},
      {"a truncated three-byte character is one replacement", "\xE2\x82z", kReplacement + "z"},
      {"a character cut at the chunk's end", "x\xC3", "x" + kReplacement},
      {"an encoded surrogate is three replacements", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
      {"an overlong form", "\xC0\xAF", kReplacement + kReplacement},
      {"above U+10FFFF", "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
      {"four-byte character", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(lossy_utf8(row.bytes), row.text);
    // Decoding must leave a text unchanged exactly when it is valid UTF-8, so each row checks both
    // functions against one another.
    EXPECT_EQ(is_utf8(row.bytes), row.bytes == row.text);
  }
}

TEST(AdapterText, TrimRemovesUnicodeWhiteSpaceOnly) {
  struct Row {
    const char* why;
    std::string text;
    std::string trimmed;
  };
  // White space here may take one, two or three bytes (E2 80 80 is U+2000), so the trim must
  // remove whole characters, never single bytes.
  const Row rows[] = {
      {"ASCII blanks and tabs", " \t 17 \r", "17"},
      {"no-break space and ideographic space", "\xC2\xA0/usr/bin/x\xE3\x80\x80", "/usr/bin/x"},
      {"next line (U+0085) counts", "\xC2\x85x\xC2\x85", "x"},
      {"zero-width no-break space is not white space", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"inner blanks stay", "  a b  ", "a b"},
      {"only blanks", " \xE2\x80\x80 ", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(trim_white_space(row.text), row.trimmed);
  }
}

}  // namespace
}  // namespace zarn::debugger
