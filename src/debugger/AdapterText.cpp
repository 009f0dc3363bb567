/*
 * Repairs, checks and trims byte strings as UTF-8 around one signed length: positive for a valid
 * sequence, negative for the bytes of an invalid one. It is never 0, so the loops that add its
 * magnitude always advance. Decoding happens only during trimming, to compare a character with the
 * white space set.
 */
#include "debugger/AdapterText.hpp"

#include <cstdint>

namespace zarn::debugger {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at `at`, or the negated length of its
// maximal invalid subpart (at least 1).
int sequence_length(std::string_view bytes, std::size_t at) {
  auto lead = static_cast<std::uint8_t>(bytes[at]);
  if (lead < 0x80) return 1;
  int need;
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  int taken = 1;
  // `taken` counts the lead byte and the continuation bytes accepted so far, and the offending
  // byte is left out. E2 82 41 returns -2, so the 41 is examined afresh and survives as "A".
  for (int k = 0; k < need; ++k) {
    std::size_t next = at + static_cast<std::size_t>(taken);
    if (next >= bytes.size()) return -taken;
    auto byte = static_cast<std::uint8_t>(bytes[next]);
    if (byte < low || byte > high) return -taken;
    // The narrowed range holds for the second byte only; later ones may be anything from 80 to BF.
    low = 0x80;
    high = 0xBF;
    ++taken;
  }
  return taken;
}

// The code point of the valid sequence of `length` bytes at `at`.
char32_t decode(std::string_view bytes, std::size_t at, int length) {
  // Going through uint8_t prevents sign extension, which would set high bits in the result of a
  // byte such as 0xC2.
  auto byte = [&](int k) { return static_cast<char32_t>(static_cast<std::uint8_t>(bytes[at + k])); };
  switch (length) {
    case 1: return byte(0);
    // C2 A0 gives 2 << 6 | 0x20 = 0xA0, the no-break space.
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  // Room for valid input; replacements can need more, as one bad byte becomes three.
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    int length = sequence_length(bytes, at);
    if (length > 0) {
      text.append(bytes.substr(at, static_cast<std::size_t>(length)));
      at += static_cast<std::size_t>(length);
    } else {
      text.append(kReplacement);
      at += static_cast<std::size_t>(-length);
    }
  }
  return text;
}

bool is_utf8(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    int length = sequence_length(bytes, at);
    if (length < 0) return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

std::string_view trim_white_space(std::string_view text) {
  // From the front: whole characters.
  std::size_t begin = 0;
  while (begin < text.size()) {
    int length = sequence_length(text, begin);
    // The sign test has to come first, because decode reads as many bytes as the length says
    // without checking them.
    if (length < 0 || !is_white_space(decode(text, begin, length))) break;
    begin += static_cast<std::size_t>(length);
  }
  // From the back: step to each character's lead byte.
  std::size_t end = text.size();
  // `begin` is the lower bound, so text of white space only, where it already equals the size,
  // skips this loop and gives an empty view.
  while (end > begin) {
    std::size_t lead = end - 1;
    while (lead > begin && (static_cast<std::uint8_t>(text[lead]) & 0xC0) == 0x80) --lead;
    int length = sequence_length(text, lead);
    // `text` is not shortened, only `end` moves, so the sequence must finish exactly at `end`.
    // With 20 80 last, the step back reaches the space, its length 1 falls short, and both bytes
    // stay.
    if (length < 0 || lead + static_cast<std::size_t>(length) != end || !is_white_space(decode(text, lead, length))) break;
    end = lead;
  }
  return text.substr(begin, end - begin);
}

}  // namespace zarn::debugger
