// What the sign-in does with a "deep-link://new-url" delivery (a JSON array
// of URL texts): a delivery that is not such an array, or holds any text
// that is not a valid absolute URL, is ignored whole; every other URL, as
// the URL parser writes it back, that begins with "zarn://" is a sign-in
// callback and gets its own completion task. Other schemes are skipped.
#pragma once
#include <string>
#include <vector>

#include "framework/core/AppHandle.hpp"
#include "framework/core/Json.hpp"

namespace zarn::auth {

// The callbacks a delivery starts, in order (none for a refused delivery).
std::vector<std::string> accepted_callbacks(const json& payload);

// The setup hook subscribes this to "deep-link://new-url". It runs on the
// thread that delivers the event (the main thread) and starts one completion
// task per accepted callback on the blocking pool, each emitting
// "auth:changed" when done. Never logs a URL.
void handle_deep_links(AppHandle& app, const json& payload);

}  // namespace zarn::auth
