// Taking one entry out of a session map by its id; terminal and debug
// sessions share it. The caller holds the map's lock.
#pragma once
#include <memory>
#include <string_view>

namespace zarn {

// Removes the entry whose key has the same bytes as `id` and returns its
// record, or null when there is none.
template <class Map>
typename Map::mapped_type remove_by_id(Map& map, std::string_view id) {
  auto it = map.find(typename Map::key_type(id));
  if (it == map.end()) return {};
  auto record = std::move(it->second);
  map.erase(it);
  return record;
}

}  // namespace zarn
