// The one table of well-formed UTF-8: the sequence that starts at a byte is
// either valid or, when it is not, its maximal invalid subpart (the longest
// start of a valid sequence, or else one byte). Inline because the terminal
// output decodes through it on its hot path.
#pragma once
#include <cstddef>
#include <string_view>

namespace zarn::text {

struct Utf8Sequence {
  std::size_t length;  // of the valid sequence, or of the invalid subpart
  bool valid;
};

inline Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return {1, true};
  std::size_t length;
  // After E0, ED, F0 and F4 the second byte's range is narrower: that rules
  // out overlong forms, surrogates and code points above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= bytes.size() || byte(at + i) < low || byte(at + i) > high) return {i, false};
    low = 0x80;
    high = 0xBF;
  }
  return {length, true};
}

}  // namespace zarn::text
