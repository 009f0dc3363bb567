// run(): the builder with its plugins in their order (single instance, deep
// link, opener, dialog, updater, process), the custom schemes, the invoke
// handler and the setup hook; then the compiled-in context, built on a
// thread with an 8 MiB stack; then the app and its loop. No window, state or
// environment is touched here: the framework creates "main" and runs the
// setup hook when the loop is ready.
#include "app/Run.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "config/AppContext.hpp"
#include "extensions/ExtensionDownloads.hpp"
#include "extensions/FileScheme.hpp"
#include "framework/core/StartupMarks.hpp"
#include "framework/gtk/App.hpp"
#include "app/CommandRegistry.hpp"
#include "app/RunEvents.hpp"
#include "app/Setup.hpp"
#include "updater/ProgramUpdater.hpp"

namespace zarn {

namespace {

constexpr std::size_t kContextStackBytes = 8388608;
constexpr int kFatalStatus = 101;

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(nullptr);
  _exit(kFatalStatus);
}

struct ContextBuild {
  std::optional<config::AppContext> context;
  std::string failure;
};

void* build_context(void* out) {
  auto* build = static_cast<ContextBuild*>(out);
  try {
    build->context = config::build_app_context();
  } catch (const std::exception& e) {
    build->failure = e.what();
  } catch (...) {
    build->failure = "unknown failure";
  }
  return nullptr;
}

config::AppContext build_context_on_large_stack() {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) fatal("unable to create thread with 8MiB stack");
  ContextBuild build;
  pthread_t thread;
  bool started = pthread_attr_setstacksize(&attributes, kContextStackBytes) == 0 &&
                 pthread_create(&thread, &attributes, build_context, &build) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) fatal("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  if (!build.context) fatal("the generated application context failed fatally during creation: " + build.failure);
  return *build.context;
}

}  // namespace

void run() {
  startup::mark("main");
  framework::AppBuilder builder;
  builder.plugin(framework::single_instance_plugin(focus_main_window))
      .plugin(framework::deep_link_plugin())
      .plugin(framework::opener_plugin())
      .plugin(framework::dialog_plugin())
      .plugin(framework::updater_plugin(updater::make_program_updater()))
      .plugin(framework::process_plugin());
  builder.register_uri_scheme("zarnext", extensions::serve_extension_file);
  builder.main_view_downloads(extensions::downloading_extension);
  builder.invoke_handler([](Invoke& invoke) { return dispatch_command(invoke); });
  builder.setup([](AppHandle& app) { return setup_app(app); });

  auto context = build_context_on_large_stack();
  auto app = builder.build(context);
  if (!app) fatal("error while building Zarnholt: " + app.error());
  (*app)->run(on_run_event);
  std::abort();  // run() ends the process itself
}

}  // namespace zarn
