// The framework's application as the program sees it: a builder that takes
// the plugins, custom schemes, the invoke handler and the setup hook, and the
// built app whose run() owns the main thread until the process ends. Only the
// window layer's sources include the display stack; this header does not.
#pragma once
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/AppContext.hpp"
#include "framework/core/AppHandle.hpp"
#include "framework/core/UpdaterBackend.hpp"
#include "framework/ipc/CallRouter.hpp"
#include "framework/ipc/DeepLinks.hpp"
#include "framework/core/UriScheme.hpp"

namespace zarn::framework {

enum class RunEvent {
  ExitRequested,  // the last window closed, or the process was asked to end
  Exit,           // the event loop has ended
};

using SetupHook = std::function<std::expected<void, std::string>(AppHandle&)>;
// Who in the main view may save the download of `uri` (the engine's request
// address): a name to ask and report under, or "" to refuse it.
using DownloadSource = std::function<std::string(AppHandle&, const std::string& uri)>;
using RunEventHandler = std::function<void(AppHandle&, RunEvent)>;

// What a callback may do with the running app.
class RunningApp {
 public:
  virtual ~RunningApp() = default;
  virtual AppHandle& handle() = 0;
  // Null when the deep-link plugin was not added.
  virtual DeepLinks* deep_links() = 0;
  // Gives the window the input focus (not shown, restored or unminimised);
  // false when there is no such window.
  virtual bool focus_window(std::string_view label) = 0;
};

// A second launch handed over to this instance: its arguments (program path
// first) and its working folder. Runs on the main thread.
using SecondLaunchHandler =
    std::function<void(RunningApp& app, const std::vector<std::string>& argv, const std::string& cwd)>;

enum class PluginKind { SingleInstance, DeepLink, Opener, Dialog, Updater, Process };

struct Plugin {
  PluginKind kind;
  SecondLaunchHandler on_second_launch;     // single instance only
  std::shared_ptr<UpdaterBackend> updater;  // updater only
};

Plugin single_instance_plugin(SecondLaunchHandler on_second_launch);
Plugin deep_link_plugin();
Plugin opener_plugin();
Plugin dialog_plugin();
// Without a backend the updater's commands answer "updates are not available".
Plugin updater_plugin(std::shared_ptr<UpdaterBackend> backend);
Plugin process_plugin();

class App {
 public:
  virtual ~App() = default;
  // Runs the event loop; on exit calls `on_event` (ExitRequested, then Exit)
  // and ends the process. Never returns.
  [[noreturn]] virtual void run(RunEventHandler on_event) = 0;
};

class AppBuilder {
 public:
  // Makes this launch's IPC key and bootstrap script.
  AppBuilder();
  ~AppBuilder();
  AppBuilder(AppBuilder&&) noexcept;

  // Plugins initialise in the order they are added.
  AppBuilder& plugin(Plugin plugin);
  AppBuilder& register_uri_scheme(std::string scheme, SchemeHandler handler);
  AppBuilder& invoke_handler(InvokeHandler handler);
  AppBuilder& setup(SetupHook hook);
  // Without one the main view never downloads.
  AppBuilder& main_view_downloads(DownloadSource source);

  // Builds the app for `context`: opens the display and the application.
  // The error text says what failed ("failed to open the display ...").
  std::expected<std::unique_ptr<App>, std::string> build(const config::AppContext& context);

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};

}  // namespace zarn::framework
