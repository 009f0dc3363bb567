#include "auth/Utf8Lossy.hpp"

namespace zarn::auth {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length a lead byte announces, and the allowed range of the byte after
// it (narrower than 80..BF for E0, ED, F0 and F4, which rules out overlong
// forms, surrogates and code points past U+10FFFF).
struct Lead {
  int length;
  unsigned char second_low, second_high;
};

Lead lead_of(unsigned char b) {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<unsigned char>(bytes[i]);
    Lead lead = lead_of(b);
    if (lead.length == 1) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (lead.length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // Count the valid continuation bytes; a short run is one invalid subpart.
    std::size_t valid = 1;
    while (valid < static_cast<std::size_t>(lead.length) && i + valid < bytes.size()) {
      auto c = static_cast<unsigned char>(bytes[i + valid]);
      bool ok = valid == 1 ? (c >= lead.second_low && c <= lead.second_high) : (c >= 0x80 && c <= 0xBF);
      if (!ok) break;
      ++valid;
    }
    if (valid == static_cast<std::size_t>(lead.length)) out.append(bytes.substr(i, valid));
    else out += kReplacement;
    i += valid;
  }
  return out;
}

}  // namespace zarn::auth
