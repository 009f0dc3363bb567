// The window "main" and its web view, inside the window layer only. The view
// gets its own web context (website data kept under the app's data folder, so
// local storage survives restarts), the app scheme serving the embedded
// interface, the program's custom schemes, and the IPC bridge: the message
// handler and the bootstrap script, top frame and app origin only. Its top
// frame stays on the app origin (MainViewPolicy).
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <deque>
#include <vector>

#include "config/AppContext.hpp"
#include "framework/core/EventBus.hpp"
#include "framework/ipc/IpcSession.hpp"
#include "framework/gtk/App.hpp"
#include "framework/gtk/Downloads.hpp"
#include "framework/gtk/MainViewPolicy.hpp"
#include "framework/ipc/PageOutbox.hpp"
#include "framework/core/UriScheme.hpp"

namespace zarn::framework {

// The app's own origin: the embedded interface is served from here.
inline constexpr const char* kAppScheme = "zarn-app";
inline constexpr const char* kAppHost = "localhost";

struct PointerPress {
  guint button = 0;
  gdouble x_root = 0, y_root = 0;
  guint32 time = 0;
};

struct MainWindowOptions {
  const config::AppContext* context = nullptr;
  GtkApplication* application = nullptr;
  std::optional<std::filesystem::path> data_dir;  // none: website data is not kept
  std::string bootstrap_script;
  bool automation = false;
  std::vector<std::pair<std::string, SchemeHandler>> schemes;
  AppHandle* app = nullptr;  // handed to the scheme handlers
  IpcSession* ipc = nullptr;
  EventBus* events = nullptr;
  // Where web addresses the main view will not show go (none: the desktop's
  // browser).
  ExternalOpener open_external;
  // Which downloads of the view ask where to save (none: each is refused);
  // each one's end is the event "main-view:download".
  DownloadSource download_source;
};

class MainWindow {
 public:
  static std::expected<std::unique_ptr<MainWindow>, std::string> create(MainWindowOptions options);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Null once the window is gone.
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  WebKitWebContext* web_context() const { return context_; }
  const std::string& label() const { return label_; }

  // Loads `url` ("index.html") from the app origin.
  void load_app(std::string_view url);
  bool shows_app_origin() const;
  std::optional<PointerPress> last_press() const { return last_press_; }
  int scale_factor() const;
  // Hands one batch to the page (the outbox's sender).
  void send_batch(const std::string& page, Batch batch, BatchDone done);
  // Closes the window without asking the page first (the page has asked
  // its questions, or nobody can be asked): the page still gets to save.
  void close_unasked();

 private:
  MainWindow() = default;
  void build_context(const MainWindowOptions& options);
  void watch_downloads(DownloadSource source);
  void build_view(const MainWindowOptions& options);
  void build_window(const MainWindowOptions& options);

  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static gboolean on_reload_after_end(gpointer self);
  void tell_interface_gone(std::string_view why);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_close_deadline(gpointer self);
  bool page_asks_before_close() const;
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self);

  std::string label_;
  std::string app_prefix_;  // "zarn-app://localhost/"
  std::string app_url_;     // what load_app() last loaded, for a reload
  std::deque<gint64> web_process_ends_;  // monotonic times of the recent ones
  std::string reload_cause_;
  guint reload_source_ = 0;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  IpcSession* ipc_ = nullptr;
  EventBus* events_ = nullptr;
  AppHandle* app_ = nullptr;
  const config::AppContext* app_context_ = nullptr;
  std::vector<std::unique_ptr<struct SchemeEntry>> schemes_;
  PaneDownloads downloads_;
  std::optional<PointerPress> last_press_;
  int reported_width_ = -1, reported_height_ = -1;
  // Closing waits for the page to run its unload handlers (which save what
  // it has not saved yet), but never longer than a bound.
  bool page_let_go_ = false;
  guint close_deadline_ = 0;
  // A close from outside the page (the window manager) goes to the page as
  // a request while it listens and answers; the page's own close, or one
  // that cannot ask, sets this.
  bool close_unasked_ = false;
  struct FileDrop* file_drop_ = nullptr;
};

// Serving the app scheme and the program's custom schemes (AppSchemes.cpp).
// Both answer the main view only; `main_view` is read at each request.
struct SchemeEntry {
  std::string scheme;
  SchemeHandler handler;      // empty for the app scheme
  const assets::AssetTable* assets = nullptr;
  AppHandle* app = nullptr;
  WebKitWebView* const* main_view = nullptr;
  IpcSession* ipc = nullptr;  // the app scheme's channel byte streams
};
void register_app_scheme(WebKitWebContext* context, SchemeEntry* entry);
void register_custom_scheme(WebKitWebContext* context, SchemeEntry* entry);

// File drops onto the view become "zarn://drag-drop" events (FileDrop.cpp).
struct FileDrop* attach_file_drop(WebKitWebView* view, EventBus* events);
void detach_file_drop(struct FileDrop* drop);

// Copies the fields of a post to the IPC handler (ScriptMessage.cpp).
RawIpcMessage read_posted_message(JSCValue* value);
// Answers a post later, exactly once; the engine's objects are released on
// `main` whatever thread drops the last copy (ScriptMessage.cpp).
ReplyFn reply_to(WebKitScriptMessageReply* reply, JSCValue* posted, std::shared_ptr<MainThread> main);

}  // namespace zarn::framework
