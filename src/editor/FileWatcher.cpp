#include "editor/FileWatcher.hpp"

#include <gio/gio.h>

#include <set>

#include "framework/core/AppHandle.hpp"

namespace zarn::editor {

struct FileWatcher::Monitor {
  AppHandle* app;
  std::string path;
  GFileMonitor* monitor = nullptr;
  gulong handler = 0;

  static void on_change(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self) {
    // A write ends with "changes done"; a rename over the file or a new
    // file shows as created; the steps of a write in between are not told.
    if (event != G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT && event != G_FILE_MONITOR_EVENT_CREATED &&
        event != G_FILE_MONITOR_EVENT_DELETED)
      return;
    auto* m = static_cast<Monitor*>(self);
    m->app->events().emit(kFileChangedEvent, json{{"path", m->path}});
  }

  ~Monitor() {
    if (!monitor) return;
    g_signal_handler_disconnect(monitor, handler);
    g_file_monitor_cancel(monitor);
    g_object_unref(monitor);
  }
};

FileWatcher::FileWatcher(AppHandle& app) : app_(app) {}
FileWatcher::~FileWatcher() = default;

void FileWatcher::watch(const std::vector<std::string>& paths) {
  std::set<std::string> wanted(paths.begin(), paths.end());
  std::erase_if(monitors_, [&](const auto& entry) { return !wanted.contains(entry.first); });
  for (const auto& path : wanted) {
    if (monitors_.contains(path)) continue;
    auto m = std::make_unique<Monitor>();
    m->app = &app_;
    m->path = path;
    GFile* file = g_file_new_for_path(path.c_str());
    // A file that cannot be watched (its folder is gone) is simply not followed.
    m->monitor = g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, nullptr);
    g_object_unref(file);
    if (m->monitor) m->handler = g_signal_connect(m->monitor, "changed", G_CALLBACK(&Monitor::on_change), m.get());
    monitors_.emplace(path, std::move(m));
  }
}

std::vector<std::string> FileWatcher::watched() const {
  std::vector<std::string> paths;
  for (const auto& [path, monitor] : monitors_) paths.push_back(path);
  return paths;
}

const CommandSpec kWatchFilesCommand = {"editor_watch_files", CommandMode::Sync, [](CommandCall& c) -> Reply {
  auto paths = c.text_list("paths");
  auto& app = c.app();
  auto watcher = app.state().get<FileWatcher>();
  if (!watcher) {
    app.state().manage(std::make_shared<FileWatcher>(app));
    watcher = app.state().get<FileWatcher>();
  }
  watcher->watch(paths);
  return nullptr;
}};

}  // namespace zarn::editor
