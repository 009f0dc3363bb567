/*
 * Builds the record for a folder that cannot be used, and turns records into JSON. Both
 * serializers go through extension_info_json, so a single record and a list element have the same
 * shape. An absent optional is written as null, which keeps its key in the object.
 */
#include "extensions/ExtensionInfo.hpp"

namespace zarn::extensions {

namespace {

ordered_json text_or_null(const std::optional<std::string>& v) { return v ? ordered_json(*v) : ordered_json(nullptr); }

template <class T>
ordered_json value_or_null(const std::optional<T>& v) {
  return v ? ordered_json(*v) : ordered_json(nullptr);
}

}  // namespace

ExtensionInfo invalid_extension_info(const std::string& folder_name, const std::string& dir, const std::string& source,
                                     const std::string& message) {
  ExtensionInfo info;
  // The folder name stands in for the id, so a broken folder still takes part in the merge by id
  // and remove_extension can still find it.
  info.id = folder_name;
  info.name = folder_name;
  info.version = "0.0.0";
  info.dir = dir;
  info.slug = folder_name;
  info.source = source;
  info.valid = false;
  info.error = message;
  return info;
}

ordered_json extension_info_json(const ExtensionInfo& info) {
  ordered_json panel = ordered_json::object();
  panel["width"] = value_or_null(info.panel.width);
  panel["height"] = value_or_null(info.panel.height);
  panel["resizable"] = value_or_null(info.panel.resizable);
  // ordered_json keeps insertion order, so the order of these assignments is the order in the
  // output.
  ordered_json out = ordered_json::object();
  out["id"] = info.id;
  out["name"] = info.name;
  out["version"] = info.version;
  out["entry"] = info.entry;
  out["description"] = text_or_null(info.description);
  out["author"] = text_or_null(info.author);
  out["icon"] = text_or_null(info.icon);
  out["surfaces"] = info.surfaces;
  out["permissions"] = info.permissions;
  out["engine"] = info.engine;
  out["panel"] = std::move(panel);
  out["minZarnVersion"] = text_or_null(info.min_zarn_version);
  out["dir"] = info.dir;
  out["slug"] = info.slug;
  out["source"] = info.source;
  out["entryPath"] = info.entry_path;
  out["iconPath"] = text_or_null(info.icon_path);
  out["valid"] = info.valid;
  out["error"] = text_or_null(info.error);
  return out;
}

// dump() throws on text that is not valid UTF-8, so paths must be decoded before they enter a
// record.
std::string serialize_extension_info(const ExtensionInfo& info) { return extension_info_json(info).dump(); }

std::string serialize_extension_list(std::span<const ExtensionInfo> list) {
  ordered_json out = ordered_json::array();
  for (const auto& info : list) out.push_back(extension_info_json(info));
  return out.dump();
}

// The result points into the caller's list and is valid only as long as its elements stay in
// place; null means that no record has the id.
const ExtensionInfo* find_extension_by_id(std::span<const ExtensionInfo> list, const std::string& id) {
  for (const auto& info : list)
    if (info.id == id) return &info;
  return nullptr;
}

}  // namespace zarn::extensions
