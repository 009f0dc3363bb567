// Gives the app's commands what only the window layer can provide: the
// clipboard and the browser panes over the main window's web view.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

#include "framework/core/AppHandle.hpp"

namespace zarn::framework {

// Call once the main window and its view exist, before the page loads.
void attach_window_services(AppHandle& app, GtkApplication* application, GtkWindow* window, WebKitWebView* main_view,
                            const std::optional<std::filesystem::path>& data_dir);

}  // namespace zarn::framework
