// Browser panes on GTK: child web views layered over the window's own web
// view with a GtkOverlay, placed by the overlay's get-child-position from
// the rectangle each pane was given (the main page's CSS pixels) times the
// main view's zoom level, so a pane stays on its frame when the page zooms.
//
// Child views are strangers to the app: they run in a web context of their
// own (no app scheme, no "zarnext", no bridge), each has its own content
// manager with no message handler and its own settings, permission requests
// are denied, a link for a new window opens its web page in the same pane,
// and only web schemes are navigated; nothing is handed to the desktop.
// A download asks where to save it (Downloads.hpp) and is reported to the
// page that placed the pane.
// Panes are created hidden (the page's next placement shows them), and all
// of them close when the main view commits a new page.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/ChildViewHost.hpp"
#include "framework/gtk/Downloads.hpp"

namespace zarn::framework {

class ChildWebViews final : public ChildViewHost {
 public:
  // Moves `main_view` into an overlay that takes its place in `window`.
  // Website data of the panes is kept under `data_dir` ("browser-panes"),
  // or in memory only when there is none.
  static std::unique_ptr<ChildWebViews> attach(GtkWindow* window, WebKitWebView* main_view, std::string window_label,
                                               std::optional<std::filesystem::path> data_dir);
  ~ChildWebViews() override;
  ChildWebViews(const ChildWebViews&) = delete;
  ChildWebViews& operator=(const ChildWebViews&) = delete;

  bool exists(const std::string& label) const override;
  std::expected<void, std::string> add_child(const std::string& window, const std::string& label,
                                             const std::string& url, const ChildViewRect& rect) override;
  std::expected<void, std::string> navigate(const std::string& label, const std::string& url) override;
  std::expected<void, std::string> run_script(const std::string& label, const std::string& script) override;
  std::expected<void, std::string> reload(const std::string& label) override;
  std::expected<std::string, std::string> url(const std::string& label) const override;
  std::expected<void, std::string> set_position(const std::string& label, double x, double y) override;
  std::expected<void, std::string> set_size(const std::string& label, double width, double height) override;
  std::expected<void, std::string> show(const std::string& label) override;
  std::expected<void, std::string> hide(const std::string& label) override;
  std::expected<void, std::string> close(const std::string& label) override;

  // The pane's view, or null (for the window layer and its tests).
  WebKitWebView* view(const std::string& label) const;

  // Where the outcome of each pane's download goes.
  void report_downloads(std::function<void(const std::string& label, const DownloadOutcome&)> report);

 private:
  struct Child {
    WebKitWebView* view = nullptr;
    ChildViewRect rect;
  };

  ChildWebViews() = default;
  std::expected<Child*, std::string> find(const std::string& label);
  WebKitWebContext* pane_context();
  void forget(GtkWidget* widget);

  static gboolean on_child_position(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer self);
  static void on_zoom(GObject*, GParamSpec*, gpointer self);
  static void on_main_load(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_child_destroy(GtkWidget* widget, gpointer self);
  static void on_overlay_destroy(GtkWidget*, gpointer self);

  GtkOverlay* overlay_ = nullptr;
  WebKitWebView* main_view_ = nullptr;
  gulong zoom_handler_ = 0;
  gulong load_handler_ = 0;
  std::string window_label_;
  std::optional<std::filesystem::path> data_dir_;
  WebKitWebContext* context_ = nullptr;
  std::map<std::string, Child> children_;
  PaneDownloads downloads_;
};

}  // namespace zarn::framework
