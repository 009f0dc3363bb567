/*
 * Checks, repairs and classifies UTF-8 text. One decoder does the work: the validity, repair and
 * blank tests walk their input by the length it reports, which is at least 1 even for bad bytes,
 * so each loop ends. Lower-casing is left to GLib instead.
 */
#include "extensions/Utf8.hpp"

#include <glib.h>

#include <cstdint>
#include <optional>

namespace zarn::extensions {

namespace {

// Decodes one code point at `at`; on an invalid sequence returns none and
// sets `length` to the bytes of its maximal invalid subpart (at least 1).
std::optional<char32_t> decode(std::string_view s, std::size_t at, std::size_t& length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(at);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t need;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;
  // Leads C0 and C1 could only start overlong forms, and F5 and up would pass U+10FFFF, so they
  // fall through to none with length 1.
  if (lead >= 0xC2 && lead <= 0xDF) need = 1, cp = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, cp = lead & 0x0F;
    // Only the second byte has a narrower range: it shuts out overlong forms after E0 and F0,
    // surrogates after ED, and values above U+10FFFF after F4.
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else return std::nullopt;
  for (std::size_t k = 1; k <= need; ++k) {
    if (at + k >= s.size()) return std::nullopt;
    unsigned char c = byte(at + k);
    if (c < lo || c > hi) return std::nullopt;
    lo = 0x80, hi = 0xBF;
    cp = (cp << 6) | (c & 0x3F);
    // Keeps the good prefix's length for a later failure: E2 82 41 stops with 2, so lossy_utf8
    // writes one U+FFFD and then reads 41 as "A".
    length = k + 1;
  }
  length = need + 1;
  return cp;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0, n; i < bytes.size(); i += n)
    if (!decode(bytes, i, n)) return false;
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0, n; i < bytes.size(); i += n) {
    if (decode(bytes, i, n)) out.append(bytes.substr(i, n));
    else out.append("\xEF\xBF\xBD");
  }
  return out;
}

bool is_blank(std::string_view text) {
  for (std::size_t i = 0, n; i < text.size(); i += n) {
    auto cp = decode(text, i, n);
    if (!cp || !is_white_space(*cp)) return false;
  }
  return true;
}

std::string unicode_lower(std::string_view text) {
  gchar* lowered = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string out(lowered ? lowered : "");
  g_free(lowered);
  return out;
}

}  // namespace zarn::extensions
