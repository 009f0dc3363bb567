/*
 * Cleans a URL text, requires a scheme, and for the networked schemes also checks the host and
 * port. parse_absolute_url() does the cleaning and lower-cases the scheme, then passes what
 * follows the colon to check_authority(), which only judges and changes nothing. Other schemes are
 * accepted with no look at the rest, so "about:blank" passes. A separate helper shortens URLs for
 * logging.
 */
#include "webview/AbsoluteUrl.hpp"

#include <array>
#include <cctype>

namespace zarn::webview {

namespace {

// Compares exactly, so the scheme must already be lower-case.
bool is_special(std::string_view scheme) {
  static constexpr std::array<std::string_view, 5> kNetworked = {"http", "https", "ws", "wss", "ftp"};
  for (auto s : kNetworked)
    if (s == scheme) return true;
  return false;
}

bool forbidden_in_host(unsigned char c) {
  static constexpr std::string_view kForbidden = " #%/:<>?@[\\]^|";
  return c < 0x20 || c == 0x7f || kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// For "//user:pw@host:8080/path" the authority is "user:pw@host:8080", which leaves host "host"
// and port "8080".
std::expected<void, std::string> check_authority(std::string_view rest) {
  std::size_t start = 0;
  while (start < rest.size() && (rest[start] == '/' || rest[start] == '\\')) ++start;
  std::size_t end = rest.find_first_of("/\\?#", start);
  std::string_view authority = rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  // The last "@" ends the user information, so an "@" inside a password is not taken for the start
  // of the host.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority, port;
  // Brackets are handled first because the address has colons of its own: "[::1]:443" must split
  // after the bracket, not at the first colon.
  if (!host.empty() && host.front() == '[') {
    auto close = host.find(']');
    if (close == std::string_view::npos) return std::unexpected("invalid IPv6 address");
    for (char c : host.substr(1, close - 1))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return std::unexpected("invalid IPv6 address");
    std::string_view after = host.substr(close + 1);
    if (!after.empty() && after.front() != ':') return std::unexpected("invalid IPv6 address");
    if (!after.empty()) port = after.substr(1);
    host = host.substr(0, close + 1);
  } else if (auto colon = host.rfind(':'); colon != std::string_view::npos) {
    // Splitting at the last colon leaves any earlier one in the host, where it is forbidden:
    // "a:b:80" fails as host "a:b".
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  if (host.empty()) return std::unexpected("empty host");
  if (host.front() != '[')
    for (unsigned char c : host)
      if (forbidden_in_host(c)) return std::unexpected("invalid domain character");
  unsigned long value = 0;
  // An empty port passes, as in "example.com:". Testing the range after each digit stops a long
  // run of digits before it can overflow.
  for (char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::unexpected("invalid port number");
    value = value * 10 + static_cast<unsigned long>(c - '0');
    if (value > 65535) return std::unexpected("invalid port number");
  }
  return {};
}

}  // namespace

std::expected<std::string, std::string> parse_absolute_url(std::string_view text) {
  // Leading and trailing controls and spaces go; tabs and newlines inside too.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string url;
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') url += c;

  // The casts to unsigned char matter here and below: the ctype functions are undefined for
  // negative values, which bytes of non-ASCII text can be.
  if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return std::unexpected("relative URL without a base");
  std::size_t i = 1;
  while (i < url.size() && (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' || url[i] == '-' || url[i] == '.'))
    ++i;
  // Any well-formed scheme counts, so "localhost:3000" is absolute with the scheme "localhost",
  // while "example.com/a" has no colon after its name and is relative.
  if (i == url.size() || url[i] != ':') return std::unexpected("relative URL without a base");
  for (std::size_t k = 0; k < i; ++k) url[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(url[k])));
  std::string_view scheme(url.data(), i);
  if (is_special(scheme)) {
    if (auto ok = check_authority(std::string_view(url).substr(i + 1)); !ok) return std::unexpected(ok.error());
  }
  return url;
}

// Cuts at whichever of "?" and "#" comes first; with neither, the whole text is kept.
std::string url_for_log(std::string_view url) {
  return std::string(url.substr(0, url.find_first_of("?#")));
}

}  // namespace zarn::webview
