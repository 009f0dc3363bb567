// Which of the code panes' open files changed on disk: the page names the
// files its tabs show, and each change to one (written, replaced, created or
// deleted) is told as the event "editor:file-changed" with its path, so a
// tab without edits can show the new text. One file monitor per file; the
// monitors live on the main thread and report through its loop.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/dispatch/CommandSpec.hpp"

namespace zarn::editor {

inline constexpr const char* kFileChangedEvent = "editor:file-changed";

class FileWatcher {
 public:
  explicit FileWatcher(AppHandle& app);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // Watches exactly these paths from now on (main thread only).
  void watch(const std::vector<std::string>& paths);
  std::vector<std::string> watched() const;

 private:
  struct Monitor;
  AppHandle& app_;
  std::map<std::string, std::unique_ptr<Monitor>> monitors_;
};

// The command that sets the watched paths: `editor_watch_files` {paths}.
extern const CommandSpec kWatchFilesCommand;

}  // namespace zarn::editor
