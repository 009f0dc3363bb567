// The plugin commands of the window "main", its web view and the app that
// the interface uses: the title bar's buttons and dragging, fullscreen, the
// zoom, the geometry the browser panes need, and the version getter. All run
// on the main thread and answer at once.
#include <gdk/gdkx.h>

#include <cmath>

#include "framework/gtk/AppCore.hpp"

namespace zarn::framework {

namespace {

const char* const kNoWindowText = "window main not found";

// The one error for a missing window or view, shared by the window actions, close and the zoom.
Reply no_window() { return std::unexpected(std::string(kNoWindowText)); }

using WindowAction = Reply (*)(GtkWindow* window, MainWindow& main, PluginCall& call);

// Registers `action` under the window plugin's prefix. The main window is looked up at each call,
// not at registration, because it can be gone by then; an action therefore gets a non-null window.
// `action` is a plain function pointer, so the lambdas passed in cannot capture, and `app` is held
// by reference and must outlive the router's commands.
void add_window_action(CallRouter& router, AppCore& app, std::string name, WindowAction action) {
  router.add_plugin_command("plugin:window|" + name, [&app, action](PluginCall& call) -> std::optional<Reply> {
    MainWindow* main = app.main_window();
    if (!main || !main->window()) return no_window();
    return action(main->window(), *main, call);
  });
}

void toggle_maximize(GtkWindow* window) {
  if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
  else gtk_window_maximize(window);
}

}  // namespace

void add_window_commands(CallRouter& router, AppCore& app) {
  router.add_plugin_command("plugin:app|version", [&app](PluginCall&) -> std::optional<Reply> {
    return Reply(std::string(app.context().version));
  });

  add_window_action(router, app, "minimize", [](GtkWindow* w, MainWindow&, PluginCall&) -> Reply {
    gtk_window_iconify(w);
    return nullptr;
  });
  add_window_action(router, app, "toggle_maximize", [](GtkWindow* w, MainWindow&, PluginCall&) -> Reply {
    toggle_maximize(w);
    return nullptr;
  });
  add_window_action(router, app, "internal_toggle_maximize", [](GtkWindow* w, MainWindow&, PluginCall&) -> Reply {
    // A window of fixed size is left as it is, and the call still succeeds; the plain
    // toggle_maximize makes no such check.
    if (gtk_window_get_resizable(w)) toggle_maximize(w);
    return nullptr;
  });
  add_window_action(router, app, "is_maximized", [](GtkWindow* w, MainWindow&, PluginCall&) -> Reply {
    return static_cast<bool>(gtk_window_is_maximized(w));
  });
  add_window_action(router, app, "set_fullscreen", [](GtkWindow* w, MainWindow&, PluginCall& call) -> Reply {
    if (call.args.boolean("value")) gtk_window_fullscreen(w);
    else gtk_window_unfullscreen(w);
    return nullptr;
  });
  add_window_action(router, app, "is_fullscreen", [](GtkWindow* w, MainWindow&, PluginCall&) -> Reply {
    // There is no GdkWindow until the widget is realized; the answer is then false rather than an
    // error.
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
    return gdk_window != nullptr && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  });
  add_window_action(router, app, "scale_factor", [](GtkWindow*, MainWindow& main, PluginCall&) -> Reply {
    return static_cast<double>(main.scale_factor());
  });
  add_window_action(router, app, "inner_position", [](GtkWindow* w, MainWindow& main, PluginCall&) -> Reply {
    // Only X11 says where a window is; elsewhere the origin is reported.
    int x = 0, y = 0;
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
    if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) gdk_window_get_origin(gdk_window, &x, &y);
    int scale = main.scale_factor();
    // GDK counts in logical pixels, the reply in device pixels: at scale 2 an origin of (100, 50)
    // is answered as (200, 100).
    return json{{"x", x * scale}, {"y", y * scale}};
  });
  add_window_action(router, app, "start_dragging", [](GtkWindow* w, MainWindow& main, PluginCall&) -> Reply {
    // The drag is handed to the window manager, which needs the button, root position and time of
    // a real press; this call carries none, so the press the main window last recorded is used.
    auto press = main.last_press();
    if (!press) return std::unexpected(std::string("no pointer press to start dragging from"));
    gtk_window_begin_move_drag(w, static_cast<gint>(press->button), static_cast<gint>(press->x_root),
                               static_cast<gint>(press->y_root), press->time);
    return nullptr;
  });
  // Registered directly, since the posted task needs `app`, which a window action is not given.
  router.add_plugin_command("plugin:window|close", [&app](PluginCall&) -> std::optional<Reply> {
    MainWindow* main = app.main_window();
    if (!main || !main->window()) return no_window();
    // Answer first; the window goes on the next turn of the loop.
    app.handle().main_thread().post([&app] {
      // Looked up again, as the window may have gone between the answer and this turn.
      if (MainWindow* m = app.main_window(); m && m->window()) m->close_unasked();
    });
    return Reply(nullptr);
  });

  router.add_plugin_command("plugin:webview|set_webview_zoom", [&app](PluginCall& call) -> std::optional<Reply> {
    double zoom = call.args.f64("value");
    // The finite test is needed besides the sign test: NaN compares false with 0 and infinity is
    // above it, so both would pass `zoom <= 0` alone.
    if (!std::isfinite(zoom) || zoom <= 0)
      return Reply(std::unexpected(
          "invalid args `value` for command `set_webview_zoom`: the zoom must be a positive number"));
    MainWindow* main = app.main_window();
    if (!main || !main->view()) return no_window();
    webkit_web_view_set_zoom_level(main->view(), zoom);
    return Reply(nullptr);
  });
}

}  // namespace zarn::framework
