// The process-wide state of the extension subsystem, kept in the app's
// managed state: the map from extension id to folder that the file scheme
// serves from (absent until the first listing and after every removal), and
// the ids with an install in progress.
#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "framework/core/AppHandle.hpp"

namespace zarn::extensions {

class ExtensionState {
 public:
  enum class Lookup { NoMap, Missing, Found };

  // Replaces the map (the mutex is held only for the swap).
  void replace_dirs(std::map<std::string, std::string> dirs);
  void clear_dirs();
  // Looks `id` up; sets `dir` when found.
  Lookup lookup(const std::string& id, std::string& dir) const;

  // Claims `id` for an install; false when one is already running.
  bool begin_install(const std::string& id);
  void end_install(const std::string& id);

 private:
  mutable std::mutex mutex_;
  std::optional<std::map<std::string, std::string>> dirs_;
  std::set<std::string> installing_;
};

// The app's record, registered by the program's setup (tests register their
// own). Its absence is a fault of the program: std::logic_error.
ExtensionState& extension_state(AppHandle& app);

}  // namespace zarn::extensions
