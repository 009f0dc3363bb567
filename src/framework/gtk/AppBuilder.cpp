// The builder collects what the program registers before the loop runs; its
// build() opens the display and makes the application. Nothing is shown or
// served until the loop is ready (AppCore).
#include <gtk/gtk.h>

#include "framework/gtk/AppCore.hpp"
#include "framework/ipc/LaunchArgs.hpp"

namespace zarn::framework {

Plugin single_instance_plugin(SecondLaunchHandler on_second_launch) {
  return Plugin{PluginKind::SingleInstance, std::move(on_second_launch), nullptr};
}
Plugin deep_link_plugin() { return Plugin{PluginKind::DeepLink, {}, nullptr}; }
// Opening URLs and paths stays internal (the program's own commands use the
// desktop opener); the plugin grants the page nothing.
Plugin opener_plugin() { return Plugin{PluginKind::Opener, {}, nullptr}; }
Plugin dialog_plugin() { return Plugin{PluginKind::Dialog, {}, nullptr}; }
Plugin updater_plugin(std::shared_ptr<UpdaterBackend> backend) {
  // A null backend is accepted: the plugin still counts as added, but AppCore registers no updater
  // commands for it.
  return Plugin{PluginKind::Updater, {}, std::move(backend)};
}
Plugin process_plugin() { return Plugin{PluginKind::Process, {}, nullptr}; }

// Making the key can fail, and a constructor has no error to return, so the failure stays in `key`
// until build() reports it.
AppBuilder::AppBuilder() : parts_(std::make_unique<Parts>()) { parts_->key = LaunchKey::generate(); }
AppBuilder::~AppBuilder() = default;
AppBuilder::AppBuilder(AppBuilder&&) noexcept = default;

AppBuilder& AppBuilder::plugin(Plugin plugin) {
  parts_->plugins.push_back(std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::register_uri_scheme(std::string scheme, SchemeHandler handler) {
  parts_->schemes.emplace_back(std::move(scheme), std::move(handler));
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(InvokeHandler handler) {
  // A second call replaces the earlier handler, whereas plugins and schemes accumulate.
  parts_->invoke_handler = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  parts_->setup = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::main_view_downloads(DownloadSource source) {
  parts_->download_source = std::move(source);
  return *this;
}

std::expected<std::unique_ptr<App>, std::string> AppBuilder::build(const config::AppContext& context) {
  // `parts_` is null after a successful build or after the builder was moved from; the registering
  // methods need it non-null.
  if (!parts_) return std::unexpected("the builder was already used");
  if (!parts_->key) return std::unexpected(parts_->key.error());
  std::string id(context.identifier);
  if (!g_application_id_is_valid(id.c_str())) return std::unexpected("the app identifier \"" + id + "\" is not valid");
  for (const auto& [scheme, handler] : parts_->schemes) {
    // The app's own scheme is reserved, and an empty handler would throw when called.
    if (scheme == kAppScheme || !handler) return std::unexpected("the custom scheme \"" + scheme + "\" cannot be used");
  }
  // Unlike gtk_init, this returns false when no display opens instead of ending the process, so
  // the caller gets an error text.
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return std::unexpected(std::string("failed to initialize GTK: cannot open display ") +
                           (display && *display ? display : "(DISPLAY is not set)"));
  }
  auto argv = own_arguments();
  // run() hands these arguments to the application, which expects a program name first; with none
  // available, the product name stands in and the count is 1, not 0.
  if (argv.empty()) argv.push_back(std::string(context.product_name));
  // Taken only once every check has passed, so a failed build leaves the registrations in place
  // for another try. The reset then makes a second build after success return an error.
  auto parts = std::move(*parts_);
  parts_.reset();
  return std::unique_ptr<App>(new AppCore(std::move(parts), context, std::move(argv)));
}

}  // namespace zarn::framework
