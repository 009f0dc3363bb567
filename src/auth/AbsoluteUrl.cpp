/*
 * Rewrites URL text into one normal form, or refuses it, working from left to right.
 * normalize_absolute_url cleans the text and takes the scheme, then follows one of three ways: a
 * special scheme such as http, another scheme followed by "//", or an opaque path. In the first
 * two, valid_authority must accept the authority before it is written out. All three end in
 * append_tail, which splits what is left and has append_part escape each piece. The helpers share
 * no state beyond the output string they append to.
 */
#include "auth/AbsoluteUrl.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace zarn::auth {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::array<std::string_view, 6> kSpecialSchemes = {"ftp", "file", "http", "https", "ws", "wss"};

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

enum class Part { Host, Path, Query, Fragment };

// "%" is in none of these sets, so an escape already in the text, such as "%20", is not escaped a
// second time.
bool must_escape(unsigned char c, Part part) {
  if (c < 0x20 || c > 0x7e) return true;
  if (part == Part::Host) return false;
  if (c == ' ' || c == '"' || c == '<' || c == '>') return true;
  if (part == Part::Fragment) return c == '`';
  if (part == Part::Path) return c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
  return false;
}

void append_part(std::string& out, std::string_view text, Part part) {
  // The bytes are taken as unsigned so that the shift gives an index from 0 to 15: byte 0xC3
  // becomes "%C3".
  for (unsigned char c : text) {
    if (must_escape(c, part)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

bool forbidden_in_host(unsigned char c, bool special) {
  // The length is given because the list starts with a NUL, where a plain C string would end at
  // once.
  static constexpr std::string_view kForbidden = std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17);
  if (kForbidden.find(static_cast<char>(c)) != std::string_view::npos) return true;
  // A domain (special schemes) also refuses controls, "%" and DEL.
  return special && (c < 0x20 || c == '%' || c == 0x7f);
}

// An empty port passes, and leading zeros do not count: "00080" is judged as "80". At exactly five
// digits, text order equals number order, so "65535" passes and "65536" does not.
bool valid_port(std::string_view port) {
  if (!std::all_of(port.begin(), port.end(), is_digit)) return false;
  auto digits = port.substr(std::min(port.find_first_not_of('0'), port.size()));
  return digits.size() < 5 || (digits.size() == 5 && digits <= "65535");
}

bool valid_ipv6(std::string_view inside) {
  if (inside.empty() || inside.find(':') == std::string_view::npos) return false;
  return std::all_of(inside.begin(), inside.end(), [](char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
  });
}

// [userinfo@]host[:port]
bool valid_authority(std::string_view authority, bool special, bool file) {
  // The last "@" ends the userinfo, so "a@b@host" has the host "host".
  auto at = authority.rfind('@');
  auto host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
  std::string_view host = host_port, port;
  // A bracketed host is handled first because its own colons must not be taken for the port's:
  // "[::1]:80" gives the port "80".
  if (host_port.starts_with('[')) {
    auto close = host_port.find(']');
    if (close == std::string_view::npos || !valid_ipv6(host_port.substr(1, close - 1))) return false;
    host = host_port.substr(0, close + 1);
    auto after = host_port.substr(close + 1);
    if (!after.empty() && after.front() != ':') return false;
    if (!after.empty()) port = after.substr(1);
  } else {
    auto colon = host_port.find(':');
    if (colon != std::string_view::npos) {
      host = host_port.substr(0, colon);
      port = host_port.substr(colon + 1);
    }
    if (std::any_of(host.begin(), host.end(), [&](char c) { return forbidden_in_host(c, special); })) return false;
  }
  if (!valid_port(port)) return false;
  if (special && !file && host.empty()) return false;
  return true;
}

// Appends path, query and fragment of `rest`, each with its own set.
void append_tail(std::string& out, std::string_view rest) {
  // The fragment is cut off before "?" is looked for, since a "?" after "#" belongs to the
  // fragment: "/a?b#c?d" splits into "/a", "b" and "c?d".
  auto hash = rest.find('#');
  auto before_fragment = rest.substr(0, hash);
  auto question = before_fragment.find('?');
  append_part(out, before_fragment.substr(0, question), Part::Path);
  if (question != std::string_view::npos) {
    out += '?';
    append_part(out, before_fragment.substr(question + 1), Part::Query);
  }
  if (hash != std::string_view::npos) {
    out += '#';
    append_part(out, rest.substr(hash + 1), Part::Fragment);
  }
}

}  // namespace

std::optional<std::string> normalize_absolute_url(std::string_view input) {
  auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!input.empty() && is_trimmed(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_trimmed(input.back())) input.remove_suffix(1);
  // Tabs and line breaks are dropped inside the text too, even in the middle of the scheme, so no
  // later step meets them.
  std::string text;
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') text += c;
  if (text.empty() || !is_alpha(text.front())) return std::nullopt;

  std::size_t colon = 1;
  while (colon < text.size() && (is_alpha(text[colon]) || is_digit(text[colon]) || text[colon] == '+' ||
                                 text[colon] == '-' || text[colon] == '.'))
    ++colon;
  // Without a colon right after the scheme characters the text is a relative reference, which is
  // refused.
  if (colon >= text.size() || text[colon] != ':') return std::nullopt;

  std::string scheme = text.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  bool special = std::find(kSpecialSchemes.begin(), kSpecialSchemes.end(), scheme) != kSpecialSchemes.end();
  std::string_view rest = std::string_view(text).substr(colon + 1);

  std::string out = scheme + ":";
  if (special) {
    // Any run of slashes (either kind) before the host counts as "//".
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    auto end = rest.find_first_of("/\\?#");
    auto authority = rest.substr(0, end);
    if (!valid_authority(authority, true, scheme == "file")) return std::nullopt;
    out += "//";
    std::string host(authority);
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    out += host;
    std::string tail(end == std::string_view::npos ? std::string_view() : rest.substr(end));
    std::replace(tail.begin(), tail.begin() + std::min(tail.find_first_of("?#"), tail.size()), '\\', '/');
    if (tail.empty() || tail.front() != '/') tail.insert(tail.begin(), '/');
    append_tail(out, tail);
    return out;
  }
  // Here the authority keeps its case and may be empty, and a backslash does not end it.
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    auto end = rest.find_first_of("/?#");
    auto authority = rest.substr(0, end);
    if (!valid_authority(authority, false, false)) return std::nullopt;
    out += "//";
    append_part(out, authority, Part::Host);
    append_tail(out, end == std::string_view::npos ? std::string_view() : rest.substr(end));
    return out;
  }
  // An opaque path ("zarn:foo"): only controls and non-ASCII are escaped.
  auto hash = rest.find('#');
  auto question = rest.substr(0, hash).find('?');
  append_part(out, rest.substr(0, std::min(question, hash)), Part::Host);
  // A missing "?" or "#" is npos, and substr throws on a start past the end, so rest.size() caps
  // it: "foo" starts its tail at 3, which is empty.
  append_tail(out, rest.substr(std::min({question, hash, rest.size()})));
  return out;
}

}  // namespace zarn::auth
