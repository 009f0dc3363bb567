/*
 * Puts a GtkOverlay between a window and its main web view and stacks further web views on top,
 * each found again by its label in one map. The window must be prepared once through attach, and
 * adding a view then records its rectangle and view in the map. Moving, resizing or zooming only
 * asks GTK for a new layout, and the overlay then calls back to turn the stored rectangles into
 * pixels. Entries leave the map only through the views' destroy signals, so closing a view and
 * losing the whole overlay end on the same path. Signal handlers hold a bare pointer to the host,
 * so both teardown orders, host first or overlay first, have to be handled.
 */
#include "framework/gtk/ChildWebViews.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "framework/gtk/WebContext.hpp"

namespace zarn::framework {

namespace {

bool is_web_scheme(const char* uri) {
  if (!uri) return false;
  std::string_view text(uri);
  auto colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(text.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view allowed : {"http", "https", "about", "data", "blob", "file"})
    if (scheme == allowed) return true;
  return false;
}

bool is_http(const char* uri) {
  if (!uri) return false;
  std::string_view text(uri);
  auto starts = [&](std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == b;
           });
  };
  return starts("http://") || starts("https://");
}

// TRUE tells WebKit the decision was made here; FALSE leaves it to WebKit's default handling.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // A response decision is not a navigation decision, so it must leave before the cast below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A pane is one browser tab: a link for a new window (target=_blank,
  // window.open) opens a web page in the same pane, and nothing else.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // Copied because the address belongs to the request inside the decision, which is answered
    // before the load starts. Any other address becomes empty, so the link is dropped, even for
    // schemes such as "data" that a plain navigation may use.
    std::string target = is_http(uri) ? uri : "";
    webkit_policy_decision_ignore(decision);
    if (!target.empty()) webkit_web_view_load_uri(view, target.c_str());
    return TRUE;
  }
  // A scheme that is not the web's is neither loaded nor handed to another
  // program.
  if (!is_web_scheme(uri)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// TRUE marks the request as handled, so no default handler answers it a second time.
gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

int to_pixels(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// The window can hold a single child, so it must be empty once the main view is taken out of its
// parent. The handlers get the host's raw address, which stays the same when the returned
// unique_ptr is moved.
std::unique_ptr<ChildWebViews> ChildWebViews::attach(GtkWindow* window, WebKitWebView* main_view,
                                                     std::string window_label,
                                                     std::optional<std::filesystem::path> data_dir) {
  std::unique_ptr<ChildWebViews> host(new ChildWebViews());
  host->main_view_ = main_view;
  host->window_label_ = std::move(window_label);
  host->data_dir_ = std::move(data_dir);
  host->overlay_ = GTK_OVERLAY(gtk_overlay_new());
  GtkWidget* view = GTK_WIDGET(main_view);
  // Removing the view drops its container's reference, which may be the last one; this one keeps
  // the view alive until the overlay holds it.
  g_object_ref(view);
  if (GtkWidget* parent = gtk_widget_get_parent(view)) gtk_container_remove(GTK_CONTAINER(parent), view);
  gtk_container_add(GTK_CONTAINER(host->overlay_), view);
  g_object_unref(view);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(host->overlay_));
  gtk_widget_show(GTK_WIDGET(host->overlay_));
  gtk_widget_show(view);
  g_signal_connect(host->overlay_, "get-child-position", G_CALLBACK(on_child_position), host.get());
  g_signal_connect(host->overlay_, "destroy", G_CALLBACK(on_overlay_destroy), host.get());
  host->zoom_handler_ = g_signal_connect(main_view, "notify::zoom-level", G_CALLBACK(on_zoom), host.get());
  host->load_handler_ = g_signal_connect(main_view, "load-changed", G_CALLBACK(on_main_load), host.get());
  ChildWebViews* self = host.get();
  // A download whose pane has been closed, or that has no view, matches no entry and gets an empty
  // label.
  host->downloads_.label_of = [self](WebKitDownload* download) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    for (const auto& [label, child] : self->children_)
      if (child.view == view) return label;
    return std::string();
  };
  host->downloads_.parent = [self]() -> GtkWindow* {
    // For a widget outside any window GTK returns the topmost ancestor, or the widget itself,
    // hence the type check before the cast.
    GtkWidget* top = self->overlay_ ? gtk_widget_get_toplevel(GTK_WIDGET(self->overlay_)) : nullptr;
    return top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  };
  return host;
}

// If the overlay went first, on_overlay_destroy has cleared the pointers and handler ids, and
// nothing is disconnected here. Otherwise the widgets outlive the host, and a handler left
// connected would be called with a dangling pointer.
ChildWebViews::~ChildWebViews() {
  if (overlay_) {
    g_signal_handlers_disconnect_by_data(overlay_, this);
    for (auto& [label, child] : children_) g_signal_handlers_disconnect_by_data(child.view, this);
  }
  if (main_view_ && zoom_handler_) g_signal_handler_disconnect(main_view_, zoom_handler_);
  if (main_view_ && load_handler_) g_signal_handler_disconnect(main_view_, load_handler_);
  if (context_) g_object_unref(context_);
}

// Made when the first pane needs it and then shared by all panes, so they share cookies and other
// website data. The download hook is installed along with it, once, and keeps the address of
// downloads_.
WebKitWebContext* ChildWebViews::pane_context() {
  if (context_) return context_;
  if (data_dir_) {
    auto data = *data_dir_ / "browser-panes", cache = *data_dir_ / "browser-panes" / "cache";
    context_ = new_web_context(&data, &cache);
  } else {
    context_ = new_web_context(nullptr, nullptr);
  }
  ask_before_pane_downloads(context_, &downloads_);
  return context_;
}

void ChildWebViews::report_downloads(std::function<void(const std::string& label, const DownloadOutcome&)> report) {
  downloads_.report = std::move(report);
}

bool ChildWebViews::exists(const std::string& label) const { return children_.contains(label); }

WebKitWebView* ChildWebViews::view(const std::string& label) const {
  auto it = children_.find(label);
  return it == children_.end() ? nullptr : it->second.view;
}

// The returned pointer leads into the map: adding other panes leaves it valid, erasing this entry
// does not.
std::expected<ChildWebViews::Child*, std::string> ChildWebViews::find(const std::string& label) {
  auto it = children_.find(label);
  if (it == children_.end()) return std::unexpected("no web view labelled " + label);
  return &it->second;
}

std::expected<void, std::string> ChildWebViews::add_child(const std::string& window, const std::string& label,
                                                          const std::string& url, const ChildViewRect& rect) {
  if (!overlay_ || window != window_label_) return std::unexpected("window not found: " + window);
  if (children_.contains(label)) return std::unexpected("a web view labelled " + label + " already exists");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitSettings* settings = webkit_settings_new();
  // The context and the content manager can only be given at construction, hence g_object_new with
  // properties.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", pane_context(), "user-content-manager",
                                            content, "settings", settings, nullptr));
  // The view holds its own references to both, so ours are given up.
  g_object_unref(content);
  g_object_unref(settings);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(on_child_destroy), this);
  // Recorded before the overlay gets the view, so that on_child_position can find the rectangle
  // whenever it is asked.
  children_[label] = Child{view, rect};
  // Hidden until the page places it: a pane made while a dialog is open
  // must not flash over the dialog.
  gtk_overlay_add_overlay(overlay_, GTK_WIDGET(view));
  webkit_web_view_load_uri(view, url.c_str());
  return {};
}

// Success means the load was started; a page that fails to load is not reported here.
std::expected<void, std::string> ChildWebViews::navigate(const std::string& label, const std::string& url) {
  auto child = find(label);
  if (!child) return std::unexpected(child.error());
  webkit_web_view_load_uri((*child)->view, url.c_str());
  return {};
}

std::expected<void, std::string> ChildWebViews::run_script(const std::string& label, const std::string& script) {
  auto child = find(label);
  if (!child) return std::unexpected(child.error());
  // No callback is passed, so the script's result and any exception it throws are lost; success
  // only means the pane exists.
  webkit_web_view_evaluate_javascript((*child)->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  return {};
}

std::expected<void, std::string> ChildWebViews::reload(const std::string& label) {
  auto child = find(label);
  if (!child) return std::unexpected(child.error());
  webkit_web_view_reload((*child)->view);
  return {};
}

std::expected<std::string, std::string> ChildWebViews::url(const std::string& label) const {
  WebKitWebView* v = view(label);
  if (!v) return std::unexpected("no web view labelled " + label);
  const gchar* uri = webkit_web_view_get_uri(v);
  if (!uri) return std::unexpected("the web view has no URL yet");
  return std::string(uri);
}

// Only stores the corner, in the main page's pixels. The view moves at the next layout, so a
// position and a size set one after the other take effect together.
std::expected<void, std::string> ChildWebViews::set_position(const std::string& label, double x, double y) {
  auto child = find(label);
  if (!child) return std::unexpected(child.error());
  (*child)->rect.x = x;
  (*child)->rect.y = y;
  gtk_widget_queue_resize(GTK_WIDGET(overlay_));
  return {};
}

std::expected<void, std::string> ChildWebViews::set_size(const std::string& label, double width, double height) {
  auto child = find(label);
  if (!child) return std::unexpected(child.error());
  (*child)->rect.width = width;
  (*child)->rect.height = height;
  gtk_widget_queue_resize(GTK_WIDGET(overlay_));
  return {};
}

std::expected<void, std::string> ChildWebViews::show(const std::string& label) {
  auto child = find(label);
  if (!child) return std::unexpected(child.error());
  gtk_widget_show(GTK_WIDGET((*child)->view));
  return {};
}

std::expected<void, std::string> ChildWebViews::hide(const std::string& label) {
  auto child = find(label);
  if (!child) return std::unexpected(child.error());
  GtkWidget* widget = GTK_WIDGET((*child)->view);
  // Keys typed next must reach what the user now sees, not a hidden page.
  const bool had_focus = gtk_widget_has_focus(widget) || gtk_widget_is_focus(widget);
  gtk_widget_hide(widget);
  // Focus was read before hiding because a hidden widget loses it. If another widget had the
  // focus, it is left alone.
  if (had_focus && main_view_) gtk_widget_grab_focus(GTK_WIDGET(main_view_));
  return {};
}

std::expected<void, std::string> ChildWebViews::close(const std::string& label) {
  auto child = find(label);
  if (!child) return std::unexpected(child.error());
  // Hidden first: a destroyed overlay child alone leaves its area unpainted
  // until the main view next draws.
  gtk_widget_hide(GTK_WIDGET((*child)->view));
  // Destroying runs the handler at once and erases the entry, so child must not be used after this
  // line.
  gtk_widget_destroy(GTK_WIDGET((*child)->view));  // on_child_destroy forgets it
  if (main_view_) gtk_widget_queue_draw(GTK_WIDGET(main_view_));
  return {};
}

// Searches by widget because the destroy signal does not carry the label. It returns right after
// the erase, which invalidates the iterator.
void ChildWebViews::forget(GtkWidget* widget) {
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (GTK_WIDGET(it->second.view) == widget) {
      children_.erase(it);
      return;
    }
}

// TRUE means the allocation was filled in; FALSE, for a widget not in the map, lets GtkOverlay
// place it by its own rules.
gboolean ChildWebViews::on_child_position(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<ChildWebViews*>(data);
  for (const auto& [label, child] : self->children_) {
    if (GTK_WIDGET(child.view) != widget) continue;
    // Page pixels times the page's zoom are the overlay's logical pixels.
    const double zoom = webkit_web_view_get_zoom_level(self->main_view_);
    const int x = to_pixels(child.rect.x * zoom), y = to_pixels(child.rect.y * zoom);
    allocation->x = x;
    allocation->y = y;
    // Edges are rounded, not sizes, so neighbouring panes meet exactly.
    allocation->width = std::max(1, to_pixels((child.rect.x + child.rect.width) * zoom) - x);
    // With zoom 1.5, x 11 and width 11, the left edge 16.5 rounds to 17 and the right edge is 33,
    // so the width is 16 and a neighbour at x 22 starts at 33. Rounding the width itself would
    // give 17 and overlap it by a pixel. The lower bound of 1 keeps an empty rectangle a valid
    // allocation.
    allocation->height = std::max(1, to_pixels((child.rect.y + child.rect.height) * zoom) - y);
    return TRUE;
  }
  return FALSE;
}

// Zooming changes no widget's size, so without this request the panes would keep their old pixels.
void ChildWebViews::on_zoom(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<ChildWebViews*>(data);
  if (self->overlay_) gtk_widget_queue_resize(GTK_WIDGET(self->overlay_));
}

void ChildWebViews::on_main_load(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Until the commit the old page is still shown and the load may yet fail, so its panes stay.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // A new main page knows none of the old page's panes: their views would
  // cover it for good.
  auto* self = static_cast<ChildWebViews*>(data);
  // The labels are copied first because each close erases from the map, which would break a loop
  // running over it.
  std::vector<std::string> labels;
  for (const auto& [label, child] : self->children_) labels.push_back(label);
  for (const auto& label : labels) (void)self->close(label);
}

void ChildWebViews::on_child_destroy(GtkWidget* widget, gpointer data) { static_cast<ChildWebViews*>(data)->forget(widget); }

void ChildWebViews::on_overlay_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<ChildWebViews*>(data);
  // The children and the main view go with the overlay; the children's
  // destroy handlers empty the map.
  self->overlay_ = nullptr;
  // With these cleared, add_child refuses new panes, on_zoom does nothing and the destructor
  // touches no dead widget.
  self->main_view_ = nullptr;
  self->zoom_handler_ = 0;
  self->load_handler_ = 0;
}

}  // namespace zarn::framework
