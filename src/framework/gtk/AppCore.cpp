// The application's life: the command line of the first launch creates the
// window "main", runs the setup hook and loads the interface; a later launch
// arrives as a remote command line (the session bus hand-over) and goes to
// the single-instance callback; the last window closing, SIGTERM, SIGINT and
// SIGHUP all lead to the same exit, which ends the process with _exit so no
// detached thread ever races the static destructors.
#include "framework/gtk/AppCore.hpp"
#include "framework/ipc/UpdaterCommands.hpp"
#include "framework/gtk/WindowServices.hpp"
#include "framework/gtk/InstanceGuard.hpp"

#include <gdk/gdkx.h>
#include <dirent.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/core/Log.hpp"
#include "framework/core/StartupMarks.hpp"
#include "framework/ipc/Bootstrap.hpp"
#include "framework/ipc/LaunchArgs.hpp"

namespace zarn::framework {

namespace {
constexpr const char* kLogTarget = "zarn_framework";
// How long a signal's close may take before the process quits anyway: the
// window's own wait for its page, and a little for the window to go.
constexpr guint kSignalQuitWaitMs = 3000;

void mark_descriptors_close_on_exec() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return;
  int own = ::dirfd(dir);
  while (dirent* entry = ::readdir(dir)) {
    int fd = std::atoi(entry->d_name);
    if (fd > 2 && fd != own) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ::closedir(dir);
}

// The direct children of this process, whichever thread started them.
std::vector<pid_t> children_of_this_process() {
  std::vector<pid_t> children;
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return children;
  while (dirent* task = ::readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::string path = std::string("/proc/self/task/") + task->d_name + "/children";
    if (FILE* list = std::fopen(path.c_str(), "re")) {
      for (int pid; std::fscanf(list, "%d", &pid) == 1;) children.push_back(pid);
      std::fclose(list);
    }
  }
  ::closedir(tasks);
  return children;
}

// Waits (at most `deadline_us` of monotonic time) until this process has no
// children left, collecting those that end. The web engine's processes end
// on their own once the engine is shut down, after writing what they hold
// (local storage among it).
bool wait_for_children(gint64 deadline_us) {
  for (;;) {
    pid_t reaped = ::waitpid(-1, nullptr, WNOHANG | __WALL);  // also children with another exit signal
    if (reaped < 0) return true;                              // none left
    if (reaped > 0) continue;
    if (g_get_monotonic_time() >= deadline_us) return false;
    // The engine finishes its shutdown on the main loop.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(5000);
  }
}

[[noreturn]] void fail_setup(const std::string& error) {
  std::fprintf(stderr, "Failed to setup app: %s\n", error.c_str());
  std::fflush(nullptr);
  _exit(1);
}
}  // namespace

AppCore::AppCore(AppBuilder::Parts parts, const config::AppContext& context, std::vector<std::string> argv)
    : parts_(std::move(parts)), context_(context), argv_(std::move(argv)), main_(std::make_shared<GlibMainThread>()) {
  automation_ = split_launch_args(argv_, kAutomationBuild).automation;
  int flags = G_APPLICATION_HANDLES_COMMAND_LINE;
  if (!has_plugin(PluginKind::SingleInstance)) flags |= G_APPLICATION_NON_UNIQUE;
  std::string id(context_.identifier);
  gtk_app_ = gtk_application_new(id.c_str(), static_cast<GApplicationFlags>(flags));
  g_signal_connect(gtk_app_, "command-line", G_CALLBACK(on_command_line), this);
  g_signal_connect(gtk_app_, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(gtk_app_, "window-removed", G_CALLBACK(on_window_removed), this);
}

AppCore::~AppCore() {
  window_.reset();
  if (gtk_app_) g_object_unref(gtk_app_);
}

bool AppCore::has_plugin(PluginKind kind) const {
  for (const auto& plugin : parts_.plugins)
    if (plugin.kind == kind) return true;
  return false;
}

void AppCore::run(RunEventHandler on_event) {
  on_event_ = std::move(on_event);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_exit_signal, this);

  std::vector<char*> argv;
  for (auto& arg : argv_) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // A first instance that would take this launch over but does not answer
  // is named now, not after the hand-over's own long time-out.
  if (has_plugin(PluginKind::SingleInstance)) {
    if (auto stuck = unanswering_first_instance(std::string(context_.identifier))) refuse_launch(*stuck);
  }
  int status = g_application_run(G_APPLICATION(gtk_app_), static_cast<int>(argv_.size()), argv.data());
  if (started_) fire(RunEvent::Exit);
  shut_down_engine();
  // Whatever is still running (a command's child) is left to itself.
  wait_for_children(g_get_monotonic_time() + 2 * G_USEC_PER_SEC);
  std::fflush(nullptr);
  _exit(status);
}

void AppCore::fire(RunEvent event) {
  if (!on_event_ || !handle_) return;
  try {
    on_event_(*handle_, event);
  } catch (const std::exception& e) {
    log::error(kLogTarget, "run-event callback failed: {}", e.what());
  } catch (...) {
    log::error(kLogTarget, "run-event callback failed");
  }
}

int AppCore::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  auto* self = static_cast<AppCore*>(data);
  int argc = 0;
  gchar** args = g_application_command_line_get_arguments(command_line, &argc);
  std::vector<std::string> argv(args, args + argc);
  g_strfreev(args);
  auto launch = split_launch_args(std::move(argv), kAutomationBuild);

  if (!g_application_command_line_get_is_remote(command_line)) {
    self->start_primary();
    if (self->deep_links_) self->deep_links_->handle_argv(launch.argv);
    return 0;
  }
  // A second launch: its own process ends with the status returned here.
  if (!self->started_) return 0;
  const gchar* cwd = g_application_command_line_get_cwd(command_line);
  self->focus_time_ = self->handover_time(command_line);
  for (auto& plugin : self->parts_.plugins) {
    if (plugin.kind != PluginKind::SingleInstance || !plugin.on_second_launch) continue;
    try {
      plugin.on_second_launch(*self, launch.argv, cwd ? cwd : "");
    } catch (const std::exception& e) {
      log::error(kLogTarget, "second-launch callback failed: {}", e.what());
    }
  }
  self->focus_time_.reset();
  return 0;
}

void AppCore::on_activate(GApplication*, gpointer data) {
  auto* self = static_cast<AppCore*>(data);
  if (!self->started_) self->start_primary();
}

void AppCore::on_window_removed(GtkApplication* app, GtkWindow*, gpointer data) {
  auto* self = static_cast<AppCore*>(data);
  if (self->started_ && !gtk_application_get_windows(app)) self->fire(RunEvent::ExitRequested);
}

// A signal cannot ask about unsaved edits, but the page still saves: the
// window closes as its Close does (the page's unload handlers write what is
// pending) and the last window's going ends the loop. A second signal, or
// the bound, quits at once.
gboolean AppCore::on_exit_signal(gpointer data) {
  auto* self = static_cast<AppCore*>(data);
  MainWindow* window = self->window_.get();
  if (self->started_ && !self->signal_quit_ && window && window->window()) {
    self->signal_quit_ = g_timeout_add(kSignalQuitWaitMs, on_signal_quit_deadline, self);
    window->close_unasked();
    return G_SOURCE_CONTINUE;
  }
  self->quit_now();
  return G_SOURCE_CONTINUE;
}

gboolean AppCore::on_signal_quit_deadline(gpointer data) {
  auto* self = static_cast<AppCore*>(data);
  log::warn(kLogTarget, "the window did not close within {} ms of the signal; quitting", kSignalQuitWaitMs);
  self->quit_now();
  return G_SOURCE_CONTINUE;
}

void AppCore::quit_now() {
  if (started_) fire(RunEvent::ExitRequested);
  g_application_quit(G_APPLICATION(gtk_app_));
}

void AppCore::start_primary() {
  if (started_) return;
  // Without a session bus every launch is a first one: the data folder's
  // lock keeps a second off the first's stores.
  if (has_plugin(PluginKind::SingleInstance)) {
    if (auto data_dir = AppPaths::resolve(std::string(context_.identifier)).data_dir) {
      auto lock = InstanceLock::take(*data_dir);
      if (!lock) refuse_launch(lock.error());
      instance_lock_ = std::make_unique<InstanceLock>(std::move(*lock));
    }
  }
  if (auto made = create_main_window(); !made) fail_setup(made.error());
  startup::mark("window-shown");
  if (parts_.setup) {
    std::expected<void, std::string> result;
    try {
      result = parts_.setup(*handle_);
    } catch (const std::exception& e) {
      result = std::unexpected(std::string(e.what()));
    }
    if (!result) fail_setup(result.error());
  }
  started_ = true;
  // Nothing is served before the setup hook has returned: the interface is
  // only loaded now.
  startup::mark("load-started");
  window_->load_app(context_.window.url);
}

std::expected<void, std::string> AppCore::create_main_window() {
  if (!parts_.key) return std::unexpected(parts_.key.error());
  handle_ = std::make_unique<AppHandle>(main_, AppPaths::resolve(std::string(context_.identifier)));
  if (has_plugin(PluginKind::DeepLink))
    deep_links_ = std::make_unique<DeepLinks>(context_.deep_link_schemes, handle_->events());
  router_ = std::make_unique<CallRouter>([this](std::string_view command) { return context_.is_granted(command); },
                                         parts_.invoke_handler);
  ipc_ = std::make_unique<IpcSession>(*parts_.key, *router_, *handle_,
                                      [this](const std::string& page, Batch batch, BatchDone done) {
                                        if (window_) window_->send_batch(page, std::move(batch), std::move(done));
                                        else done(false, {});
                                      },
                                      OutboxTimer{.after = [main = main_](auto delay, auto task) {
                                        main->post_after(delay, std::move(task));
                                      }});
  ipc_->add_event_commands();
  add_plugin_commands();

  MainWindowOptions options;
  options.context = &context_;
  options.application = gtk_app_;
  options.data_dir = handle_->paths().data_dir;
  options.bootstrap_script = bootstrap_script({parts_.key->text(), kAppScheme, kAppHost, automation_});
  options.automation = automation_;
  options.schemes = parts_.schemes;
  options.app = handle_.get();
  options.ipc = ipc_.get();
  options.events = &handle_->events();
  options.download_source = parts_.download_source;
  auto window = MainWindow::create(std::move(options));
  if (!window) return std::unexpected(window.error());
  window_ = std::move(*window);
  attach_window_services(*handle_, gtk_app_, window_->window(), window_->view(), handle_->paths().data_dir);
  handle_->events().set_page_sink([this](const std::string& event, const json& payload) {
    if (ipc_) ipc_->deliver_event(event, payload);
  });
  return {};
}

bool AppCore::focus_window(std::string_view label) {
  if (!window_ || !window_->window() || label != window_->label()) return false;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_->window()));
  if (!gdk_window) return false;
  gdk_window_focus(gdk_window, focus_time_.value_or(GDK_CURRENT_TIME));
  return true;
}

guint32 AppCore::handover_time(GApplicationCommandLine* command_line) const {
  // The launcher's startup id carries the time of the user's action.
  if (GVariant* platform = g_application_command_line_get_platform_data(command_line)) {
    const gchar* startup_id = nullptr;
    bool found = g_variant_lookup(platform, "desktop-startup-id", "&s", &startup_id);
    guint32 time = 0;
    if (found && startup_id) {
      if (const char* at = std::strstr(startup_id, "_TIME")) time = static_cast<guint32>(std::strtoul(at + 5, nullptr, 10));
    }
    g_variant_unref(platform);
    if (time) return time;
  }
  // Otherwise "now" as the X server counts it, which window managers accept.
  if (window_ && window_->window()) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_->window()));
    if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) return gdk_x11_get_server_time(gdk_window);
  }
  return GDK_CURRENT_TIME;
}

void AppCore::shut_down_engine() {
  // Closing the window and dropping the web context ends the engine's
  // processes the regular way.
  window_.reset();
}

void AppCore::release_instance_name() {
  GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(gtk_app_));
  if (!bus) return;
  std::string id(context_.identifier);
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "ReleaseName", g_variant_new("(s)", id.c_str()), G_VARIANT_TYPE("(u)"),
                                  G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
  if (reply) g_variant_unref(reply);
  if (error) {
    log::warn(kLogTarget, "could not give up the instance name before restarting: {}", error->message);
    g_error_free(error);
  }
}

std::string AppCore::restart() {
  // A program file replaced by an update shows as "<path> (deleted)": the
  // restart must run the new file at that path, not the old image.
  std::string path = executable_path().string();
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  if (path.empty() || ::access(path.c_str(), X_OK) != 0)
    return "cannot restart: the program file " + (path.empty() ? std::string("is unknown") : path + " cannot be run");

  fire(RunEvent::ExitRequested);
  fire(RunEvent::Exit);
  release_instance_name();
  // Children of this image would outlive it as zombies nobody reaps: let the
  // web engine's end after writing what they hold, then end what is left.
  shut_down_engine();
  if (!wait_for_children(g_get_monotonic_time() + 2 * G_USEC_PER_SEC)) {
    for (pid_t pid : children_of_this_process()) ::kill(pid, SIGKILL);
    wait_for_children(g_get_monotonic_time() + G_USEC_PER_SEC);
  }
  // The link this program was started by was handled already.
  auto again = has_plugin(PluginKind::DeepLink) ? without_deep_links(argv_, context_.deep_link_schemes) : argv_;
  std::vector<char*> argv;
  for (auto& arg : again) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  // The new image must not inherit anything but the standard streams: a
  // terminal's master side carried across would keep its shell alive.
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) mark_descriptors_close_on_exec();
  ::execv(path.c_str(), argv.data());
  int error = errno;
  log::error(kLogTarget, "restart failed: {}", std::strerror(error));
  return std::string("cannot restart: ") + std::strerror(error);
}

void AppCore::add_plugin_commands() {
  add_window_commands(*router_, *this);
  if (has_plugin(PluginKind::Dialog)) add_dialog_commands(*router_, *this);
  if (has_plugin(PluginKind::DeepLink)) {
    router_->add_plugin_command("plugin:deep-link|get_current", [this](PluginCall&) -> std::optional<Reply> {
      return Reply(deep_links_ ? deep_links_->current() : json(nullptr));
    });
  }
  for (const auto& plugin : parts_.plugins) {
    if (plugin.kind != PluginKind::Updater || !plugin.updater) continue;
    plugin.updater->configure({context_.updater_endpoint, context_.updater_pubkey, context_.version});
    add_updater_commands(*router_, *handle_, plugin.updater);
  }
  if (has_plugin(PluginKind::Process)) {
    router_->add_plugin_command("plugin:process|restart", [this](PluginCall& call) -> std::optional<Reply> {
      // Not from inside the web view's own signal: the view goes away first.
      handle_->main_thread().post([this, resolver = call.invoke.resolver] { resolver->reject(restart()); });
      return std::nullopt;
    });
  }
}

}  // namespace zarn::framework
