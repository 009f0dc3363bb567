/*
 * Keeps the id-to-folder map and the running install ids under one mutex, and tells an absent map
 * from a missing id so that callers know when to list again.
 */
#include "extensions/ExtensionState.hpp"

#include <stdexcept>

namespace zarn::extensions {

void ExtensionState::replace_dirs(std::map<std::string, ServedFolder> dirs) {
  // Declared outside the locked block so that the old map is destroyed after the mutex is
  // released.
  std::optional<std::map<std::string, ServedFolder>> old;
  {
    std::lock_guard lock(mutex_);
    old = std::exchange(dirs_, std::move(dirs));
  }
}

void ExtensionState::clear_dirs() {
  std::lock_guard lock(mutex_);
  dirs_.reset();
}

ExtensionState::Lookup ExtensionState::lookup(const std::string& id, ServedFolder& folder) const {
  std::lock_guard lock(mutex_);
  if (!dirs_) return Lookup::NoMap;
  auto it = dirs_->find(id);
  if (it == dirs_->end()) return Lookup::Missing;
  // Copied under the lock, because a reference could dangle once another thread swaps the map.
  folder = it->second;
  return Lookup::Found;
}

bool ExtensionState::begin_install(const std::string& id) {
  std::lock_guard lock(mutex_);
  return installing_.insert(id).second;
}

void ExtensionState::end_install(const std::string& id) {
  std::lock_guard lock(mutex_);
  installing_.erase(id);
}

ExtensionState& extension_state(AppHandle& app) {
  auto record = app.state().get<ExtensionState>();
  if (!record) throw std::logic_error("the extension state is not registered");
  return *record;
}

}  // namespace zarn::extensions
