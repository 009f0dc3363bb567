// The "zarnext" scheme that serves extension files to the extension frames
// of the main web view: "zarnext://<host>/<id>/<path inside the folder>",
// where the host is the extension's own (PageHost.hpp), so each extension's
// pages have an origin of their own. A host that is not the id's own is
// refused: no page reads another extension's files as its own origin's.
// The handler is a pure function of the request (no display needed); the
// window layer turns its answer into the web view's response. Every problem
// is the same empty 404.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/AppHandle.hpp"
#include "framework/core/UriScheme.hpp"

namespace zarn::extensions {

using framework::SchemeRequest;
using framework::SchemeResponse;

// Answers one request (only the main view's frames are answered); runs on
// the main thread and reads the file there.
SchemeResponse serve_extension_file(AppHandle& app, const SchemeRequest& request);

// "%XX" with two hex digits becomes that byte; everything else (a lone "%",
// a "+") stays; the result is read as UTF-8 with invalid sequences replaced.
std::string percent_decode(std::string_view text);

// The request URI's path without query or fragment; "/" when empty.
std::string request_path(std::string_view uri);

// The request URI's host as written (with any user or port); "" when none.
std::string request_host(std::string_view uri);

// The Content-Type for a served file, by the extension of its (canonical) name.
std::string_view mime_type_for(const std::filesystem::path& file);

}  // namespace zarn::extensions
