// The deep-link listener accepts a delivery only when every element is a
// valid absolute URL, and looks at each one as a URL parser writes it back
// (scheme in lower case, blanks and other unsafe bytes percent-encoded). This
// is that parser, cut down to what the check needs: the scheme, the authority
// rules, and the percent-encode sets of path, query and fragment. It never
// decodes anything, so the query keeps the bytes the callback's own parser
// must see.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zarn::auth {

// The URL as written back, or none when `text` is not a valid absolute URL.
std::optional<std::string> normalize_absolute_url(std::string_view text);

}  // namespace zarn::auth
