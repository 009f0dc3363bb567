// A custom URI scheme the program serves to the main web view (for example
// the extension pages' "zarnext"): a request, its answer and the handler
// that gives one. The handler answers synchronously on the main thread; the
// window layer turns its answer into the web engine's response. No
// web-engine types, so a subsystem serves a scheme and tests it without a
// display.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/AppHandle.hpp"

namespace zarn::framework {

struct SchemeRequest {
  std::string uri;     // "zarnext://media-player/media-player/index.html"
  std::string path;    // "/media-player/index.html", as the URI carries it (not decoded)
  std::string method;  // "GET", ...
  // Whether a frame of the main web view asked (not another view).
  bool from_main_view = false;
};

struct SchemeResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // "Content-Type" sets the MIME type
  std::vector<std::uint8_t> body;
};

using SchemeHandler = std::function<SchemeResponse(AppHandle& app, const SchemeRequest& request)>;

}  // namespace zarn::framework
