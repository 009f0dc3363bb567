// Deciding whether a pane's URL text is an absolute URL before a web view is
// sent to it. It follows the URL Standard's rules that decide absoluteness
// (a scheme, and for the web's special schemes a valid host and port) and
// answers the text with the scheme lower-cased and tabs and newlines removed.
#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace zarn::webview {

std::expected<std::string, std::string> parse_absolute_url(std::string_view text);

// The URL without its query and fragment, for log lines: those parts often
// carry tokens and personal data.
std::string url_for_log(std::string_view url);

}  // namespace zarn::webview
