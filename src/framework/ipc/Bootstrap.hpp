// The script that gives the main web view's top frame its bridge to the
// native side (window.__zarnIpc). The window layer injects it at document
// start, into the top frame only, and only on pages of the app's own origin.
// It holds the per-launch key in its closure (never in a global), numbers
// every call of its page, and takes what the native side sends (channel
// messages, events) through one hidden entry that checks the page token.
#pragma once
#include <string>
#include <string_view>

namespace zarn::framework {

// The message handler the bridge posts to.
inline constexpr std::string_view kIpcHandlerName = "zarnIpc";
// The page's entry for batches: __zarnIpcDeliver(page, header, body).
inline constexpr std::string_view kDeliverFunction = "__zarnIpcDeliver";

struct BootstrapOptions {
  std::string key;          // the per-launch key
  std::string app_scheme;   // "zarn-app"
  std::string app_host;     // "localhost"
  bool automation = false;  // the test-mode build started with --automation
};

std::string bootstrap_script(const BootstrapOptions& options);

}  // namespace zarn::framework
