/*
 * Carries out the browser-pane commands on a child-view host. Each operation derives the label
 * from the pane's id and looks the view up first; if it is absent, most answer a harmless value
 * such as null, false or empty text, and only ensure_pane() creates it. Because exists() is false
 * for a null host, passing that look-up also proves the host can be dereferenced. Host errors are
 * generally passed back as text, except where a failure is deliberately ignored.
 */
#include "webview/WebPanes.hpp"

#include <cmath>

#include "base/url/AbsoluteUrl.hpp"
#include "framework/core/Log.hpp"
#include "webview/PaneGeometry.hpp"

namespace zarn::webview {

namespace {

bool exists(ChildViewHost* host, const std::string& label) { return host && host->exists(label); }

// Turns a host call without a value into the command's answer: success becomes JSON null, and an
// error keeps its text.
std::expected<json, std::string> done(std::expected<void, std::string> outcome) {
  if (!outcome) return std::unexpected(outcome.error());
  return nullptr;
}

}  // namespace

std::string pane_label(const std::string& id) { return "web-" + id; }

std::expected<json, std::string> ensure_pane(ChildViewHost* host, const std::string& window, const std::string& id,
                                             const std::string& url, double x, double y, double width, double height) {
  const std::string label = pane_label(id);
  // An existing pane is left as it is, neither moved nor navigated, so the page may repeat this
  // call freely.
  if (exists(host, label)) return nullptr;
  // The numbers are logged as the page sent them, before clamping, and the address without its
  // query and fragment.
  log::info(kLogTarget, "ensure {} url={} @ {},{} {}x{}", label, url::url_for_log(url), format_number(x), format_number(y),
            format_number(width), format_number(height));
  // A bad address is no error here: the pane is still created and simply stays on about:blank.
  // navigate_pane() does report it.
  auto target = url::parse_absolute_url(url);
  std::expected<void, std::string> added =
      host ? host->add_child(window, label, "about:blank", clamp_rect(x, y, width, height))
           : std::unexpected<std::string>("no window to add a web view to");
  if (added) {
    log::info(kLogTarget, "ensure ok {}, navigating", label);
    // A failed first navigation leaves the pane on about:blank; the page
    // shows that and the user can retry.
    if (target) (void)host->navigate(label, target->text);
    return nullptr;
  }
  // Adding may fail because a view with this label has appeared since the first look-up. The
  // caller then has the pane it asked for, so that counts as success.
  if (exists(host, label)) {
    log::info(kLogTarget, "ensure race won elsewhere, ok {} ({})", label, added.error());
    return nullptr;
  }
  log::error(kLogTarget, "add_child failed for {}: {}", label, added.error());
  return std::unexpected(added.error());
}

// Answers false when there is no such pane and true once the request is carried out, including
// when that meant hiding it.
std::expected<json, std::string> place_pane(ChildViewHost* host, const std::string& id, double x, double y,
                                            double width, double height, bool visible) {
  const std::string label = pane_label(id);
  if (!exists(host, label)) return false;
  // NaN compares false, so a size that is not a number hides the pane.
  if (width > 1 && height > 1 && visible) {
    // Position and size are set before showing, so a hidden pane does not appear at its old place
    // first. If either fails, its visibility stays unchanged.
    if (auto moved = host->set_position(label, clamp_position(x), clamp_position(y)); !moved)
      return std::unexpected(moved.error());
    if (auto sized = host->set_size(label, clamp_size(width), clamp_size(height)); !sized)
      return std::unexpected(sized.error());
    (void)host->show(label);
  } else {
    (void)host->hide(label);
  }
  return true;
}

std::expected<json, std::string> navigate_pane(ChildViewHost* host, const std::string& id, const std::string& url) {
  const std::string label = pane_label(id);
  // The look-up precedes the parsing, so a missing pane gives null even for a bad address.
  if (!exists(host, label)) return nullptr;
  auto target = url::parse_absolute_url(url);
  if (!target) return std::unexpected(target.error());
  return done(host->navigate(label, target->text));
}

std::expected<json, std::string> run_pane_script(ChildViewHost* host, const std::string& id, const std::string& script) {
  const std::string label = pane_label(id);
  if (!exists(host, label)) return nullptr;
  return done(host->run_script(label, script));
}

std::expected<json, std::string> reload_pane(ChildViewHost* host, const std::string& id) {
  const std::string label = pane_label(id);
  if (!exists(host, label)) return nullptr;
  return done(host->reload(label));
}

// Gives empty text when the pane is missing, the host cannot tell its address or that address does
// not parse, so the page has one case to handle instead of an error.
std::expected<json, std::string> pane_url(ChildViewHost* host, const std::string& id) {
  const std::string label = pane_label(id);
  if (!exists(host, label)) return "";
  auto current = host->url(label);
  if (!current) return "";
  auto parsed = url::parse_absolute_url(*current);
  return parsed ? json(parsed->text) : json("");
}

std::expected<json, std::string> close_pane(ChildViewHost* host, const std::string& id) {
  const std::string label = pane_label(id);
  // Closing a pane that is already gone succeeds, so the page may close twice.
  if (!exists(host, label)) return nullptr;
  return done(host->close(label));
}

}  // namespace zarn::webview
