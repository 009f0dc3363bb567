// Whether a text is an absolute URL, decided by the URL Standard's rules that
// matter here: a scheme, and for the web's special schemes (and "file") a
// valid host and port; an authority after "//" is checked for every scheme.
// Cut down to those checks and the percent-encode sets of path, query and
// fragment: nothing is ever decoded, so a query keeps the bytes its own
// parser must see. Browser panes, deep links of a launch and the sign-in
// callback all decide with this one parser.
#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace zarn::url {

struct AbsoluteUrl {
  std::string scheme;  // lower case
  // The text with surrounding controls and blanks trimmed, tabs and newlines
  // removed and the scheme in lower case; nothing else changed.
  std::string text;
  // As a URL parser writes it back: also a special scheme's host in lower
  // case and "//" and "/" put in, and blanks and other unsafe bytes
  // percent-encoded.
  std::string written;
};

// The URL, or why it is not absolute: "relative URL without a base",
// "empty host", "invalid domain character", "invalid port number" or
// "invalid IPv6 address".
std::expected<AbsoluteUrl, std::string> parse_absolute_url(std::string_view text);

// The URL without its query and fragment, for log lines: those parts often
// carry tokens and personal data.
std::string url_for_log(std::string_view url);

}  // namespace zarn::url
