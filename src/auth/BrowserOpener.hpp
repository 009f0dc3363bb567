// Opens a URL with the desktop's default handler for its scheme (GIO's
// launch of the default application): no shell ever sees the URL.
#pragma once
#include <expected>
#include <functional>
#include <string>

namespace zarn::auth {

// Answers the opener's error text on failure.
using UrlOpener = std::function<std::expected<void, std::string>(const std::string& url)>;

UrlOpener desktop_opener();

}  // namespace zarn::auth
