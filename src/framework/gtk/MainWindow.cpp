// Creating the window "main" with its web view, and the few window-level
// signals the rest of the layer needs (the last pointer press for dragging,
// the resize event, the page lifecycle for IPC).
#include "framework/gtk/MainWindow.hpp"

#include <utility>

#include <fmt/format.h>

#include "framework/core/Log.hpp"
#include "framework/ipc/Bootstrap.hpp"
#include "framework/gtk/DamageCompositing.hpp"
#include "framework/gtk/Downloads.hpp"
#include "framework/gtk/EditingContextMenu.hpp"
#include "framework/gtk/WebContext.hpp"

namespace zarn::framework {

namespace {
constexpr const char* kLogTarget = "zarn_framework::window";
constexpr const char* kResizeEvent = "zarn://resize";
constexpr const char* kCloseRequestedEvent = "zarn://close-requested";
constexpr guint kPageCloseWaitMs = 1500;  // how long a closing page may take to save
// A web process that ends is replaced by a reload of the page, but not
// again and again: after this many ends within the window, the view stays
// empty and the user is told why.
constexpr std::size_t kMaxWebProcessEnds = 3;
constexpr gint64 kWebProcessEndWindowUs = 60 * G_USEC_PER_SEC;

#ifdef ZARN_AUTOMATION
// The driven program's page gets its full-collection call from the web
// process extension built beside the executable (TestPageCollector.cpp).
void load_test_page_extensions(WebKitWebContext* context) {
  gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  if (!exe) return;
  gchar* folder = g_path_get_dirname(exe);
  gchar* extensions = g_build_filename(folder, "web-extensions", nullptr);
  webkit_web_context_set_web_extensions_directory(context, extensions);
  g_free(extensions);
  g_free(folder);
  g_free(exe);
}
#else
void load_test_page_extensions(WebKitWebContext*) {}
#endif
}  // namespace

std::expected<std::unique_ptr<MainWindow>, std::string> MainWindow::create(MainWindowOptions options) {
  if (!options.context || !options.application || !options.ipc || !options.events || !options.app)
    return std::unexpected("the window layer was not given its parts");
  const auto& config = options.context->window;
  if (config.label.empty()) return std::unexpected("the window has no label");
  if (!options.context->assets) return std::unexpected("the app has no interface assets to show");
  if (config.width <= 0 || config.height <= 0) return std::unexpected("the window size is not positive");

  std::unique_ptr<MainWindow> self(new MainWindow());
  self->label_ = std::string(config.label);
  self->app_prefix_ = fmt::format("{}://{}/", kAppScheme, kAppHost);
  self->ipc_ = options.ipc;
  self->events_ = options.events;
  self->app_ = options.app;
  self->app_context_ = options.context;
  self->build_context(options);
  self->build_view(options);
  self->build_window(options);
  return self;
}

MainWindow::~MainWindow() {
  if (close_deadline_) g_source_remove(close_deadline_);
  if (reload_source_) g_source_remove(reload_source_);
  if (file_drop_) detach_file_drop(file_drop_);
  file_drop_ = nullptr;
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));  // runs on_destroy
  if (content_) g_object_unref(content_);
  if (context_) g_object_unref(context_);
}

void MainWindow::build_context(const MainWindowOptions& options) {
  if (options.data_dir) {
    auto data = *options.data_dir / "webkit", cache = *options.data_dir / "webkit-cache";
    context_ = new_web_context(&data, &cache);
  } else {
    context_ = new_web_context(nullptr, nullptr);
  }
  watch_downloads(options.download_source);

  schemes_.push_back(std::make_unique<SchemeEntry>(
      SchemeEntry{kAppScheme, {}, options.context->assets, options.app, &view_, options.ipc}));
  register_app_scheme(context_, schemes_.back().get());
  for (auto& [scheme, handler] : options.schemes) {
    schemes_.push_back(std::make_unique<SchemeEntry>(SchemeEntry{scheme, handler, nullptr, options.app, &view_}));
    register_custom_scheme(context_, schemes_.back().get());
  }
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    load_test_page_extensions(context_);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
}

// A download of the main view asks only when the program names its source
// from the engine's own record of it; it is reported as "main-view:download".
void MainWindow::watch_downloads(DownloadSource source) {
  downloads_.refusal = "the app's own view never downloads";
  downloads_.label_of = [this, source = std::move(source)](WebKitDownload* download) -> std::string {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!source || !uri || !app_ || webkit_download_get_web_view(download) != view_) return {};
    return source(*app_, uri);
  };
  downloads_.parent = [this] { return window_; };
  downloads_.report = [this](const std::string& from, const DownloadOutcome& outcome) {
    if (!events_) return;
    events_->emit("main-view:download",
                  json{{"from", from}, {"name", outcome.name},
                       {"path", outcome.path.empty() ? json(nullptr) : json(outcome.path)},
                       {"error", outcome.error.empty() ? json(nullptr) : json(outcome.error)}});
  };
  ask_before_pane_downloads(context_, &downloads_);
}

void MainWindow::build_view(const MainWindowOptions& options) {
  content_ = webkit_user_content_manager_new();
  std::string handler(kIpcHandlerName);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, handler.c_str(), nullptr);
  g_signal_connect(content_, ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(on_script_message), this);

  // Top frame only, and only on pages of the app origin: extension frames,
  // other origins and other views never get the bridge or its key.
  std::string allowed = app_prefix_ + "*";
  const char* allow_list[] = {allowed.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(options.bootstrap_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                       content_, "is-controlled-by-automation", options.automation ? TRUE : FALSE,
                                       nullptr));
  composite_only_damage(view_);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  keep_only_editing_menu(view_);
  attach_main_view_policy(view_, app_prefix_, options.open_external ? options.open_external : desktop_browser());
  file_drop_ = attach_file_drop(view_, events_);
}

void MainWindow::build_window(const MainWindowOptions& options) {
  const auto& config = options.context->window;
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  std::string title(config.title);
  gtk_window_set_title(window_, title.c_str());
  gtk_window_set_default_size(window_, config.width, config.height);
  if (config.min_width > 0 && config.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_decorated(window_, config.decorations ? TRUE : FALSE);

  const auto& icon = options.context->icon;
  if (icon.width > 0 && icon.height > 0 &&
      icon.rgba.size() == static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4) {
    GBytes* bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
    gtk_window_set_icon(window_, pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
  }

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  gtk_application_add_window(options.application, window_);
  gtk_widget_show_all(GTK_WIDGET(window_));
}

void MainWindow::load_app(std::string_view url) {
  if (!view_) return;
  app_url_ = std::string(url.starts_with('/') ? url.substr(1) : url);
  auto uri = app_prefix_ + app_url_;
  webkit_web_view_load_uri(view_, uri.c_str());
}

bool MainWindow::shows_app_origin() const {
  if (!view_) return false;
  const char* uri = webkit_web_view_get_uri(view_);
  return uri && std::string_view(uri).starts_with(app_prefix_);
}

int MainWindow::scale_factor() const { return window_ ? gtk_widget_get_scale_factor(GTK_WIDGET(window_)) : 1; }

gboolean MainWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (event->type == GDK_BUTTON_PRESS)
    self->last_press_ = PointerPress{event->button, event->x_root, event->y_root, event->time};
  return FALSE;  // the page still gets the press
}

gboolean MainWindow::on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  int scale = gtk_widget_get_scale_factor(widget);
  int width = event->width * scale, height = event->height * scale;
  if (width != self->reported_width_ || height != self->reported_height_) {
    self->reported_width_ = width;
    self->reported_height_ = height;
    self->events_->emit(kResizeEvent, json{{"height", height}, {"width", width}});
  }
  return FALSE;
}

void MainWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (self->file_drop_) detach_file_drop(self->file_drop_);
  self->file_drop_ = nullptr;
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->ipc_->page_committed();  // whatever page there was is gone
}

void MainWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // Whatever the old document listened for or streamed into ends here; a
  // document of another origin never gets the bridge to ask again.
  self->ipc_->page_committed();
  if (!self->shows_app_origin()) {
    const char* uri = webkit_web_view_get_uri(view);
    log::warn(kLogTarget, "the main view left the app for {}", uri ? uri : "(none)");
  }
}

void MainWindow::on_view_close(WebKitWebView*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  self->page_let_go_ = true;
  if (self->close_deadline_) g_source_remove(std::exchange(self->close_deadline_, 0));
  if (self->window_) gtk_window_close(self->window_);
}

void MainWindow::close_unasked() {
  close_unasked_ = true;
  if (window_) gtk_window_close(window_);
}

// The page of the app that listens for close requests and still answers
// asks its own questions (unsaved edits) before it closes the window.
bool MainWindow::page_asks_before_close() const {
  return view_ && shows_app_origin() && ipc_->page_listens(kCloseRequestedEvent) &&
         webkit_web_view_get_is_web_process_responsive(view_);
}

// The page's web process ended (killed for its memory, crashed): the
// terminals and every other native session live on, so a reload brings the
// panes back. The new page says once what happened ("?recovered=").
void MainWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !self->view_) return;
  bool memory = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
  // Nothing is waiting on the old page any more, its close questions least
  // of all.
  self->ipc_->page_committed();
  gint64 now = g_get_monotonic_time();
  auto& ends = self->web_process_ends_;
  while (!ends.empty() && now - ends.front() > kWebProcessEndWindowUs) ends.pop_front();
  ends.push_back(now);
  if (ends.size() > kMaxWebProcessEnds) {
    log::error(kLogTarget, "the interface's web process ended {} times within {} s ({}); not reloading it again",
               ends.size(), kWebProcessEndWindowUs / G_USEC_PER_SEC, memory ? "out of memory" : "crashed");
    self->tell_interface_gone(memory ? "it ran out of memory" : "it crashed");
    return;
  }
  log::error(kLogTarget, "the interface's web process ended ({}); reloading the interface",
             memory ? "out of memory" : "crashed");
  self->reload_cause_ = memory ? "memory" : "crash";
  // Not from inside the engine's own signal.
  if (!self->reload_source_) self->reload_source_ = g_idle_add(on_reload_after_end, self);
}

gboolean MainWindow::on_reload_after_end(gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  self->reload_source_ = 0;
  std::string url = self->app_url_.substr(0, self->app_url_.find('?'));
  self->load_app(url + "?recovered=" + self->reload_cause_);
  return G_SOURCE_REMOVE;
}

void MainWindow::tell_interface_gone(std::string_view why) {
  if (!window_) return;
  GtkWidget* dialog = gtk_message_dialog_new(
      window_, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
      "The interface stopped %zu times within a minute (the last time %.*s) and is not reloaded again.",
      web_process_ends_.size(), static_cast<int>(why.size()), why.data());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "The terminals keep running until this window is closed; closing it ends them.");
  gtk_window_set_title(GTK_WINDOW(dialog), "Interface stopped");
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

// A close from outside the page (the window manager, Alt+F4) becomes a
// request to the page, which closes the window itself when the user agrees.
// Every close then first asks the page to close, so its unload handlers run
// and save; the page's "close" or the deadline then lets the window go.
gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (self->page_let_go_ || !self->view_) return FALSE;
  if (!self->close_deadline_ && !self->close_unasked_ && self->page_asks_before_close()) {
    self->events_->emit(kCloseRequestedEvent, json::object());
    return TRUE;
  }
  if (!self->close_deadline_) {
    self->close_deadline_ = g_timeout_add(kPageCloseWaitMs, on_close_deadline, self);
    webkit_web_view_try_close(self->view_);
  }
  return TRUE;
}

gboolean MainWindow::on_close_deadline(gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  self->close_deadline_ = 0;
  if (!self->page_let_go_) log::warn(kLogTarget, "the page did not close within {} ms; closing anyway", kPageCloseWaitMs);
  self->page_let_go_ = true;
  if (self->window_) gtk_window_close(self->window_);
  return G_SOURCE_REMOVE;
}

gboolean MainWindow::on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                       gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  self->ipc_->receive(read_posted_message(value), reply_to(reply, value, self->app_->main_thread_ptr()));
  return TRUE;  // answered now or later through reply_to
}

void MainWindow::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  std::string name(self->app_context_->product_name);
  webkit_application_info_set_name(info, name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  std::string version(self->app_context_->version);
  if (std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &micro) >= 1)
    webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

WebKitWebView* MainWindow::on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  // The session drives the one main view; it never gets a window of its own.
  auto* self = static_cast<MainWindow*>(data);
  return self->view_;
}

}  // namespace zarn::framework
