// The main view never leaves the app: a navigation of its top frame to any
// other origin (a dropped link, a stray script) is stopped before the new
// page commits, and a request for a new window (window.open, target=_blank,
// from the page or any frame in it) never opens one. A web address (http or
// https) from either goes to the desktop's browser instead; anything else
// is refused. Frames inside the page navigate as before.
#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace zarn::framework {

using ExternalOpener = std::function<void(const std::string& url)>;

bool is_web_address(const char* uri);

// `app_prefix` is the app origin with its slash ("zarn-app://localhost/").
// Lives as long as `view`.
void attach_main_view_policy(WebKitWebView* view, std::string app_prefix, ExternalOpener open_external);

// The desktop's default handler for the URL's scheme, through GIO; failures
// are logged.
ExternalOpener desktop_browser();

}  // namespace zarn::framework
