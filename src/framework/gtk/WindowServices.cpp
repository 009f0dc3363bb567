#include "framework/gtk/WindowServices.hpp"

#include "framework/gtk/ChildWebViews.hpp"
#include "framework/gtk/ClipboardGtk.hpp"

namespace zarn::framework {

void attach_window_services(AppHandle& app, GtkApplication* application, GtkWindow* window, WebKitWebView* main_view,
                            const std::optional<std::filesystem::path>& data_dir) {
  // Both live as long as the process: commands on other threads may still
  // hold the clipboard while the window goes, and the process ends with
  // _exit, never by unwinding. Both outlive their widgets safely.
  auto* clipboard = new ClipboardGtk(application);
  auto* panes = ChildWebViews::attach(window, main_view, "main", data_dir).release();
  // Each pane hears of its own downloads: "<label>:download".
  panes->report_downloads([&app](const std::string& label, const DownloadOutcome& outcome) {
    json payload{{"name", outcome.name}, {"path", outcome.path.empty() ? json(nullptr) : json(outcome.path)},
                 {"error", outcome.error.empty() ? json(nullptr) : json(outcome.error)}};
    app.events().emit(label + ":download", payload);
  });
  app.set_clipboard(clipboard);
  app.set_child_views(panes);
}

}  // namespace zarn::framework
