// The browser-pane operations behind the web_* commands. A pane's web view is
// found by its label "web-{id}" through the host on every call; nothing else
// is kept here. All of these run on the main thread.
#pragma once
#include <expected>
#include <string>

#include "framework/core/ChildViewHost.hpp"
#include "framework/core/Json.hpp"

namespace zarn::webview {

inline constexpr const char* kLogTarget = "zarnholt::web";

std::string pane_label(const std::string& id);

// Each answers the command's JSON result or its error text. `host` may be
// null (no window): panes then never exist.
std::expected<json, std::string> ensure_pane(ChildViewHost* host, const std::string& window, const std::string& id,
                                             const std::string& url, double x, double y, double width, double height);
std::expected<json, std::string> place_pane(ChildViewHost* host, const std::string& id, double x, double y,
                                            double width, double height, bool visible);
std::expected<json, std::string> navigate_pane(ChildViewHost* host, const std::string& id, const std::string& url);
std::expected<json, std::string> run_pane_script(ChildViewHost* host, const std::string& id, const std::string& script);
std::expected<json, std::string> reload_pane(ChildViewHost* host, const std::string& id);
std::expected<json, std::string> pane_url(ChildViewHost* host, const std::string& id);
std::expected<json, std::string> close_pane(ChildViewHost* host, const std::string& id);

}  // namespace zarn::webview
