// Managed state: one process-wide record per type, registered once at setup
// and looked up by type inside commands. Each record guards its own data.
#pragma once
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace zarn {

class StateRegistry {
 public:
  // Registers `record`; refuses (returns false, keeps the first) when a record
  // of this type is already there.
  template <class T>
  bool manage(std::shared_ptr<T> record) {
    std::lock_guard lock(mutex_);
    return records_.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(record))).second;
  }

  // The record of type T, or null when none was registered.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    auto it = records_.find(std::type_index(typeid(T)));
    if (it == records_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> records_;
};

}  // namespace zarn
