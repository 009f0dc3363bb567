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

// What the file scheme and the main view's downloads need of a valid extension.
struct ServedFolder {
  std::string dir;
  // Its frame runs in the extension's own origin ("embeds"), so its pages
  // read its files without CORS and no other page may read them.
  bool own_origin = false;
  // Its pages may save files ("downloads"), each after asking where.
  bool saves_files = false;
};

class ExtensionState {
 public:
  enum class Lookup { NoMap, Missing, Found };

  // Replaces the map (the mutex is held only for the swap).
  void replace_dirs(std::map<std::string, ServedFolder> dirs);
  void clear_dirs();
  // Looks `id` up; sets `folder` when found.
  Lookup lookup(const std::string& id, ServedFolder& folder) const;

  // Claims `id` for an install; false when one is already running.
  bool begin_install(const std::string& id);
  void end_install(const std::string& id);

 private:
  mutable std::mutex mutex_;
  std::optional<std::map<std::string, ServedFolder>> dirs_;
  std::set<std::string> installing_;
};

// The app's record, registered by the program's setup (tests register their
// own). Its absence is a fault of the program: std::logic_error.
ExtensionState& extension_state(AppHandle& app);

}  // namespace zarn::extensions
