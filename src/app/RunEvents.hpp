// The two callbacks run() hands to the framework: the run-event callback,
// which tears the terminals and debug adapters down when the app exits, and
// the single-instance callback, which takes a second launch's command line.
#pragma once
#include <string>
#include <vector>

#include "framework/core/AppHandle.hpp"
#include "framework/gtk/App.hpp"

namespace zarn {

// Called on the main thread for both exit events (and for SIGTERM, SIGINT and
// SIGHUP). Never holds the exit back; a second call finds nothing left.
void on_run_event(AppHandle& app, framework::RunEvent event);

// A second launch handed over to this instance: its arguments go to the
// deep-link rule, then the window "main" gets the focus. `cwd` is not used.
void focus_main_window(framework::RunningApp& app, const std::vector<std::string>& argv, const std::string& cwd);

}  // namespace zarn
