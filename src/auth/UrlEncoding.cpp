/*
 * Encodes text for URLs and form bodies, and decodes values taken from a query. Both encoders work
 * byte by byte and share the same escape writer, but differ in which characters they leave bare
 * and in how they write a space.
 */
#include "auth/UrlEncoding.hpp"

#include "base/text/Utf8Text.hpp"

namespace zarn::auth {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool is_alnum(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Byte 0x2F splits into 2 and 15 and becomes "%2F". The parameter is unsigned so that bytes from
// 0x80 up cannot give a negative index.
void append_escaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// Unlike percent_encode_unreserved, this writes a space as "+" rather than "%20", keeps "*" and
// escapes "~".
void append_form_component(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    if (is_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_') out += static_cast<char>(c);
    else if (c == ' ') out += '+';
    else append_escaped(out, c);
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_encode_unreserved(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
    else append_escaped(out, c);
  }
  return out;
}

std::string form_urlencode(const std::vector<FormField>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += '&';
    append_form_component(out, fields[i].first);
    out += '=';
    append_form_component(out, fields[i].second);
  }
  return out;
}

std::string decode_query_value(std::string_view raw) {
  std::string bytes;
  bytes.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < raw.size() && hex_value(raw[i + 1]) >= 0 && hex_value(raw[i + 2]) >= 0) {
      // "%2F" gives 2 * 16 + 15 = 47, a slash. An incomplete or non-hex escape, such as "%4" at
      // the end or "%zz", is kept as written.
      bytes += static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  // UTF-8 is handled only after all escapes are joined, since one character may span several, as
  // in "%C3%A9".
  return text::decode_lossy_utf8(bytes);
}

}  // namespace zarn::auth
