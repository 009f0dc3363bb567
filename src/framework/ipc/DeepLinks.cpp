#include "framework/ipc/DeepLinks.hpp"

#include <algorithm>
#include <cctype>

namespace zarn::framework {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Code points a URL parser refuses inside a host.
bool is_forbidden_host_char(char c) {
  static constexpr std::string_view kForbidden = std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17);
  return kForbidden.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

bool valid_port(std::string_view port) {
  if (port.empty()) return true;
  if (!std::all_of(port.begin(), port.end(), is_digit)) return false;
  auto digits = port.substr(std::min(port.find_first_not_of('0'), port.size()));
  return digits.size() < 5 || (digits.size() == 5 && digits <= "65535");
}

bool valid_ipv6_literal(std::string_view inside) {
  if (inside.empty()) return false;
  return std::all_of(inside.begin(), inside.end(), [](char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
  });
}

// The authority of "scheme://authority/...": [userinfo@]host[:port].
bool valid_authority(std::string_view authority) {
  auto at = authority.rfind('@');
  auto host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (host_port.starts_with('[')) {
    auto close = host_port.find(']');
    if (close == std::string_view::npos || !valid_ipv6_literal(host_port.substr(1, close - 1))) return false;
    auto after = host_port.substr(close + 1);
    if (after.empty()) return true;
    return after.front() == ':' && valid_port(after.substr(1));
  }
  auto colon = host_port.rfind(':');
  auto host = colon == std::string_view::npos ? host_port : host_port.substr(0, colon);
  if (colon != std::string_view::npos && !valid_port(host_port.substr(colon + 1))) return false;
  return std::none_of(host.begin(), host.end(), is_forbidden_host_char);
}

}  // namespace

std::optional<ParsedUrl> parse_absolute_url(std::string_view text) {
  // Leading and trailing controls and spaces are not part of a URL.
  auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && is_trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_trimmed(text.back())) text.remove_suffix(1);
  if (text.empty() || !is_alpha(text.front())) return std::nullopt;

  std::size_t colon = 1;
  while (colon < text.size() &&
         (is_alpha(text[colon]) || is_digit(text[colon]) || text[colon] == '+' || text[colon] == '-' ||
          text[colon] == '.'))
    ++colon;
  if (colon >= text.size() || text[colon] != ':') return std::nullopt;

  std::string scheme(text.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });

  auto rest = text.substr(colon + 1);
  if (rest.starts_with("//")) {
    auto authority = rest.substr(2);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (!valid_authority(authority)) return std::nullopt;
  }
  return ParsedUrl{scheme, scheme + ":" + std::string(rest)};
}

std::optional<std::string> deep_link_from_argv(std::span<const std::string> argv,
                                               std::span<const std::string_view> schemes) {
  if (argv.size() != 2) return std::nullopt;
  auto url = parse_absolute_url(argv[1]);
  if (!url) return std::nullopt;
  if (std::find(schemes.begin(), schemes.end(), url->scheme) == schemes.end()) return std::nullopt;
  return std::move(url->text);
}

DeepLinks::DeepLinks(std::span<const std::string_view> schemes, EventBus& events)
    : schemes_(schemes.begin(), schemes.end()), events_(events) {}

bool DeepLinks::handle_argv(std::span<const std::string> argv) {
  auto link = deep_link_from_argv(argv, schemes_);
  if (!link) return false;
  {
    std::lock_guard lock(mutex_);
    current_ = *link;
  }
  events_.emit(kNewUrlEvent, json::array({*link}));
  return true;
}

json DeepLinks::current() const {
  std::lock_guard lock(mutex_);
  if (!current_) return nullptr;
  return json::array({*current_});
}

}  // namespace zarn::framework
