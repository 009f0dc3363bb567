/*
 * Wraps GIO's default-handler launch as a UrlOpener, copying the GError's message before freeing
 * it and falling back to a fixed text.
 */
#include "auth/BrowserOpener.hpp"

#include <gio/gio.h>

namespace zarn::auth {

UrlOpener desktop_opener() {
  return [](const std::string& url) -> std::expected<void, std::string> {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
    std::string text = error && error->message ? error->message : "no handler for the URL";
    if (error) g_error_free(error);
    return std::unexpected(text);
  };
}

}  // namespace zarn::auth
