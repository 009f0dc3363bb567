// One extension folder as described to the interface: valid (from its
// manifest) or invalid (named after its folder, with the first problem
// found). Its JSON keeps the members in one fixed order.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "extensions/Manifest.hpp"
#include "framework/core/Json.hpp"

namespace zarn::extensions {

struct ExtensionInfo {
  std::string id, name, version, entry;
  std::optional<std::string> description, author, icon;
  std::vector<std::string> surfaces, permissions;
  std::string engine = "iframe";
  PanelSpec panel;  // all members absent when the manifest has no panel
  std::optional<std::string> min_zarn_version;
  std::string dir, slug, source;
  std::string entry_path;
  std::optional<std::string> icon_path;
  bool valid = false;
  std::optional<std::string> error;
};

ExtensionInfo invalid_extension_info(const std::string& folder_name, const std::string& dir, const std::string& source,
                                     const std::string& message);

ordered_json extension_info_json(const ExtensionInfo& info);
// Compact JSON, members in the record's order.
std::string serialize_extension_info(const ExtensionInfo& info);
std::string serialize_extension_list(std::span<const ExtensionInfo> list);

// The first record whose id equals `id` exactly, valid or not.
const ExtensionInfo* find_extension_by_id(std::span<const ExtensionInfo> list, const std::string& id);

}  // namespace zarn::extensions
