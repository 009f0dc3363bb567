/*
 * Repairs and trims UTF-8 text. decode_lossy_utf8 walks raw bytes with valid_sequence, copying
 * good sequences and replacing bad ones. The trim functions decode one code point at a time from
 * either end and expect text that is already valid, so raw bytes go through the decoder first.
 */
#include "lib/git/LossyText.hpp"

#include <algorithm>
#include <cstdint>

namespace zarn::text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool in(unsigned char byte, unsigned char lo, unsigned char hi) { return byte >= lo && byte <= hi; }

// Length of the valid sequence at `at`, or the length of its maximal valid
// prefix as a negative number (at least -1) when it is invalid.
int valid_sequence(std::string_view bytes, std::size_t at) {
  auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return 1;
  int length = 0;
  // Narrowed for four lead bytes: after E0 or F0 a lower byte would be an overlong form, after ED
  // a higher one a surrogate, and after F4 a higher one a value above U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (in(lead, 0xC2, 0xDF)) length = 2;
  else if (lead == 0xE0) length = 3, lo = 0xA0;
  else if (in(lead, 0xE1, 0xEC) || in(lead, 0xEE, 0xEF)) length = 3;
  else if (lead == 0xED) length = 3, hi = 0x9F;
  else if (lead == 0xF0) length = 4, lo = 0x90;
  else if (in(lead, 0xF1, 0xF3)) length = 4;
  else if (lead == 0xF4) length = 4, hi = 0x8F;
  else return -1;
  for (int i = 1; i < length; ++i) {
    // The text ends inside the sequence. For a final E2 82 this returns -2, so both bytes become
    // one replacement character.
    if (at + i >= bytes.size()) return -i;
    auto byte = static_cast<unsigned char>(bytes[at + i]);
    bool ok = i == 1 ? in(byte, lo, hi) : in(byte, 0x80, 0xBF);
    if (!ok) return -i;
  }
  return length;
}

// Joins the payload bits of a valid sequence: E3 80 80 gives 3 << 12, or U+3000. The caller
// supplies the length, and anything but 1 to 3 is read as four bytes.
std::uint32_t decode_at(std::string_view text, std::size_t at, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + i])); };
  switch (length) {
    case 1: return byte(0);
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default: return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
  }
}

// The code points with Unicode's White_Space property; the zero-width space U+200B is not among
// them.
bool is_white(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string decode_lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    int length = valid_sequence(bytes, at);
    if (length > 0) {
      out.append(bytes.substr(at, static_cast<std::size_t>(length)));
      at += static_cast<std::size_t>(length);
    } else {
      out.append(kReplacement);
      // An invalid result is -1 or lower, so each round moves forward and the loop ends.
      at += static_cast<std::size_t>(-length);
    }
  }
  return out;
}

std::size_t code_point_length(std::string_view text, std::size_t at) {
  auto lead = static_cast<unsigned char>(text[at]);
  // The lead byte alone decides the length; the minimum below keeps a cut-off sequence inside the
  // text.
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, text.size() - at);
}

std::string_view trim_white_end(std::string_view text) {
  while (!text.empty()) {
    // Steps back over continuation bytes (10xxxxxx) to the lead byte, so a whole code point is
    // tested and removed.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (!is_white(decode_at(text, start, text.size() - start))) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

std::string_view trim_white(std::string_view text) {
  // Text that is all white space is already empty after this, and the loop below does not run.
  text = trim_white_end(text);
  while (!text.empty()) {
    std::size_t length = code_point_length(text, 0);
    if (!is_white(decode_at(text, 0, length))) break;
    text.remove_prefix(length);
  }
  return text;
}

}  // namespace zarn::text
