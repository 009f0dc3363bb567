/*
 * Splits a URL text into scheme, authority and tail, checks the authority and writes the parts
 * back in a uniform form. The input is cleaned first, then its scheme selects one of three routes:
 * special schemes, other schemes followed by "//", and opaque paths. The first two share one
 * authority check, and all three finish in the same tail writer, which separates path, query and
 * fragment. A failed check returns an error text and no partial URL.
 */
#include "base/url/AbsoluteUrl.hpp"

#include <algorithm>
#include <array>

namespace zarn::url {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::array<std::string_view, 6> kSpecialSchemes = {"ftp", "file", "http", "https", "ws", "wss"};
constexpr const char* kRelative = "relative URL without a base";

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// ASCII letters only, independent of the locale; bytes of 0x80 and above pass unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// Which bytes each part writes back percent-encoded. `Opaque` is the set of
// hosts of other schemes and of opaque paths: only controls and non-ASCII.
enum class Part { Opaque, Path, Query, Fragment };

// "%" is in none of the sets, so an escape already in the input stays as it is: "%20" is not
// turned into "%2520".
bool must_escape(unsigned char c, Part part) {
  if (c < 0x20 || c > 0x7e) return true;
  if (part == Part::Opaque) return false;
  if (c == ' ' || c == '"' || c == '<' || c == '>') return true;
  if (part == Part::Fragment) return c == '`';
  if (part == Part::Path) return c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
  return false;
}

void append_part(std::string& out, std::string_view text, Part part) {
  // The unsigned type matters: byte 0xE9 must give the indexes 14 and 9, for "%E9", where a signed
  // char would shift to a negative index.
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

// Path, query and fragment of `rest`, each with its own set.
void append_tail(std::string& out, std::string_view rest) {
  // The fragment is cut off first, because a "?" after "#" belongs to it: "/a#b?c" has no query.
  // When there is no "#", the npos makes substr take the whole text.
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

bool forbidden_in_host(unsigned char c, bool special) {
  // The explicit length is needed because the list begins with a NUL, at which a plain literal
  // conversion would stop and leave it empty.
  static constexpr std::string_view kForbidden = std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17);
  if (kForbidden.find(static_cast<char>(c)) != std::string_view::npos) return true;
  // A domain (special schemes) also refuses controls, "%" and DEL.
  return special && (c < 0x20 || c == '%' || c == 0x7f);
}

bool valid_port(std::string_view port) {
  if (!std::all_of(port.begin(), port.end(), is_digit)) return false;
  // Leading zeros go first, so that five-digit texts of equal length compare as numbers: "00080"
  // becomes "80", and "65536" is refused. A port of zeros only leaves no digits and passes, as
  // does an empty one.
  auto digits = port.substr(std::min(port.find_first_not_of('0'), port.size()));
  return digits.size() < 5 || (digits.size() == 5 && digits <= "65535");
}

bool valid_ipv6(std::string_view inside) {
  if (inside.find(':') == std::string_view::npos) return false;
  return std::all_of(inside.begin(), inside.end(), [](char c) { return is_hex(c) || c == ':' || c == '.'; });
}

// Views into the text given to check_authority, which must outlive them.
struct Authority {
  std::string_view userinfo;  // with its "@", or empty
  std::string_view host;
  std::string_view port_part;  // with its ":", or empty
};

// [userinfo@]host[:port]; `file` allows an empty host.
std::expected<Authority, std::string> check_authority(std::string_view authority, bool special, bool file) {
  Authority out;
  // The last "@" divides, so "a@b@host" has the userinfo "a@b@" and the host "host".
  auto at = authority.rfind('@');
  if (at != std::string_view::npos) {
    out.userinfo = authority.substr(0, at + 1);
    authority.remove_prefix(at + 1);
  }
  std::string_view port;
  // A bracketed host is handled apart because its own colons would otherwise be taken for the
  // start of the port. "[::1]:80" gives the host "[::1]" and the port part ":80".
  if (authority.starts_with('[')) {
    auto close = authority.find(']');
    if (close == std::string_view::npos || !valid_ipv6(authority.substr(1, close - 1)))
      return std::unexpected("invalid IPv6 address");
    out.host = authority.substr(0, close + 1);
    out.port_part = authority.substr(close + 1);
    if (!out.port_part.empty() && out.port_part.front() != ':') return std::unexpected("invalid IPv6 address");
  } else {
    // The first colon divides, so a second one ends up in the port and fails the digit check
    // there.
    auto colon = authority.find(':');
    out.host = authority.substr(0, colon);
    if (colon != std::string_view::npos) out.port_part = authority.substr(colon);
    if (special && !file && out.host.empty()) return std::unexpected("empty host");
    if (std::any_of(out.host.begin(), out.host.end(), [&](char c) { return forbidden_in_host(c, special); }))
      return std::unexpected("invalid domain character");
  }
  if (!out.port_part.empty()) port = out.port_part.substr(1);
  if (!valid_port(port)) return std::unexpected("invalid port number");
  return out;
}

}  // namespace

std::expected<AbsoluteUrl, std::string> parse_absolute_url(std::string_view input) {
  // The cast keeps non-ASCII bytes: as negative signed chars they would compare below 0x20 and be
  // trimmed.
  auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!input.empty() && is_trimmed(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_trimmed(input.back())) input.remove_suffix(1);
  std::string text;
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') text += c;
  if (text.empty() || !is_alpha(text.front())) return std::unexpected(kRelative);

  std::size_t colon = 1;
  while (colon < text.size() && (is_alpha(text[colon]) || is_digit(text[colon]) || text[colon] == '+' ||
                                 text[colon] == '-' || text[colon] == '.'))
    ++colon;
  if (colon >= text.size() || text[colon] != ':') return std::unexpected(kRelative);

  AbsoluteUrl url;
  url.scheme = lowered(std::string_view(text).substr(0, colon));
  // A view into the local `text`, so whatever goes into the result has to be copied.
  std::string_view rest = std::string_view(text).substr(colon + 1);
  url.text = url.scheme + ":" + std::string(rest);
  url.written = url.scheme + ":";
  bool special = std::find(kSpecialSchemes.begin(), kSpecialSchemes.end(), url.scheme) != kSpecialSchemes.end();

  if (special) {
    // Any run of slashes (either kind) before the host counts as "//".
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    // A backslash ends the host here, as a slash does. For other schemes it does not, and the host
    // check refuses it there.
    auto end = rest.find_first_of("/\\?#");
    auto authority = check_authority(rest.substr(0, end), true, url.scheme == "file");
    if (!authority) return std::unexpected(authority.error());
    url.written += "//";
    url.written += authority->userinfo;
    url.written += lowered(authority->host);
    url.written += authority->port_part;
    std::string tail(end == std::string_view::npos ? std::string_view() : rest.substr(end));
    // Backslashes turn into slashes in the path only: "\a\b?c\d" becomes "/a/b?c\d". The min
    // covers a tail with neither "?" nor "#", where the search gives npos.
    std::replace(tail.begin(), tail.begin() + std::min(tail.find_first_of("?#"), tail.size()), '\\', '/');
    if (tail.empty() || tail.front() != '/') tail.insert(tail.begin(), '/');
    append_tail(url.written, tail);
    return url;
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    auto end = rest.find_first_of("/?#");
    auto authority = rest.substr(0, end);
    if (auto checked = check_authority(authority, false, false); !checked) return std::unexpected(checked.error());
    url.written += "//";
    // The checked authority is written whole, with its letter case kept, unlike a special scheme's
    // host.
    append_part(url.written, authority, Part::Opaque);
    append_tail(url.written, end == std::string_view::npos ? std::string_view() : rest.substr(end));
    return url;
  }
  // An opaque path ("zarn:foo").
  auto hash = rest.find('#');
  auto question = rest.substr(0, hash).find('?');
  // npos is the largest size_t, so a missing "?" or "#" loses to the others, and with neither the
  // path runs to the end.
  auto path_end = std::min({question, hash, rest.size()});
  append_part(url.written, rest.substr(0, path_end), Part::Opaque);
  // What is left is empty or starts with "?" or "#", so the tail writer sees an empty path and the
  // opaque path is not escaped a second time.
  append_tail(url.written, rest.substr(path_end));
  return url;
}

std::string url_for_log(std::string_view url) { return std::string(url.substr(0, url.find_first_of("?#"))); }

}  // namespace zarn::url
