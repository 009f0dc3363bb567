// The built application inside the window layer: the GtkApplication and its
// single-instance hand-over, the window "main", the IPC session and the
// plugins' commands, and the way out of the process (run events, signals,
// restart). Only the window layer includes this header.
#pragma once
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/gtk/App.hpp"
#include "framework/ipc/CallRouter.hpp"
#include "framework/ipc/DeepLinks.hpp"
#include "framework/gtk/GlibMainThread.hpp"
#include "framework/ipc/IpcSession.hpp"
#include "framework/ipc/LaunchKey.hpp"
#include "framework/gtk/MainWindow.hpp"
#include "framework/gtk/InstanceGuard.hpp"

namespace zarn::framework {

struct AppBuilder::Parts {
  std::expected<LaunchKey, std::string> key = std::unexpected(std::string("no key"));
  std::vector<Plugin> plugins;
  std::vector<std::pair<std::string, SchemeHandler>> schemes;
  InvokeHandler invoke_handler;
  SetupHook setup;
  DownloadSource download_source;
};

// Whether this build lets WebKitWebDriver drive the program.
#ifdef ZARN_AUTOMATION
inline constexpr bool kAutomationBuild = true;
#else
inline constexpr bool kAutomationBuild = false;
#endif

class AppCore final : public App, public RunningApp {
 public:
  AppCore(AppBuilder::Parts parts, const config::AppContext& context, std::vector<std::string> argv);
  ~AppCore() override;

  [[noreturn]] void run(RunEventHandler on_event) override;

  AppHandle& handle() override { return *handle_; }
  DeepLinks* deep_links() override { return deep_links_.get(); }
  bool focus_window(std::string_view label) override;

  // For the plugin commands.
  const config::AppContext& context() const { return context_; }
  MainWindow* main_window() { return window_.get(); }
  bool has_plugin(PluginKind kind) const;
  // Tears down (the exit events), gives up the single-instance name, ends the
  // web engine and replaces the process image with the program again, same
  // arguments. Returns (the error text) only when that fails.
  std::string restart();

 private:
  static int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer self);
  static void on_activate(GApplication*, gpointer self);
  static void on_window_removed(GtkApplication* app, GtkWindow*, gpointer self);
  static gboolean on_exit_signal(gpointer self);
  static gboolean on_signal_quit_deadline(gpointer self);
  void quit_now();

  // Creates "main", runs the setup hook and loads the interface. A failure
  // ends the process with "Failed to setup app: ...".
  void start_primary();
  std::expected<void, std::string> create_main_window();
  void add_plugin_commands();
  void fire(RunEvent event);
  void release_instance_name();
  void shut_down_engine();
  guint32 handover_time(GApplicationCommandLine* command_line) const;

  AppBuilder::Parts parts_;
  config::AppContext context_;
  std::vector<std::string> argv_;  // as launched, for restart
  bool automation_ = false;
  GtkApplication* gtk_app_ = nullptr;
  std::shared_ptr<GlibMainThread> main_;
  std::unique_ptr<AppHandle> handle_;
  std::unique_ptr<DeepLinks> deep_links_;
  std::unique_ptr<CallRouter> router_;
  std::unique_ptr<IpcSession> ipc_;
  std::unique_ptr<MainWindow> window_;
  RunEventHandler on_event_;
  bool started_ = false;
  std::unique_ptr<InstanceLock> instance_lock_;  // the data folder's, while this is the first instance
  guint signal_quit_ = 0;  // the bound on a signal's close, once one came
  std::optional<guint32> focus_time_;  // the time of the hand-over being handled
};

// Plugin command groups (WindowCommands.cpp, DialogCommands.cpp).
void add_window_commands(CallRouter& router, AppCore& app);
void add_dialog_commands(CallRouter& router, AppCore& app);

}  // namespace zarn::framework
