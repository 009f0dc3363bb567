#include "app/RunEvents.hpp"

#include "app/ExitTeardown.hpp"

namespace zarn {

void on_run_event(AppHandle& app, framework::RunEvent event) {
  if (event != framework::RunEvent::ExitRequested && event != framework::RunEvent::Exit) return;
  exit_teardown(app);  // terminals, then debug adapters; never waits
}

void focus_main_window(framework::RunningApp& app, const std::vector<std::string>& argv, const std::string&) {
  if (auto* links = app.deep_links()) links->handle_argv(argv);
  app.focus_window("main");  // a missing window leaves nothing to focus
}

}  // namespace zarn
