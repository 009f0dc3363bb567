// The listing of every extension folder of both roots: the resource root
// delivered with the application ("bundled") and the user root that installs
// go into ("user"). It is the only reader of manifests, and every listing
// replaces the id-to-folder map that the file scheme serves from.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extensions/ExtensionInfo.hpp"
#include "extensions/ExtensionState.hpp"
#include "framework/core/AppHandle.hpp"

namespace zarn::extensions {

// <data dir>/extensions, created (with its parents) on every call; a failure
// to create is ignored. None only when there is no data directory.
std::optional<std::filesystem::path> user_extensions_dir(const AppPaths& paths);
// <resource dir>/extensions when it is an existing folder.
std::optional<std::filesystem::path> resource_extensions_dir(const AppPaths& paths);

// Appends one record per folder of `root` (hidden folders and plain files left out).
void load_extensions_dir(const std::filesystem::path& root, std::string_view source, std::vector<ExtensionInfo>& out);

// Both roots, merged by id (a later record replaces an earlier one in its
// place, so user beats bundled) and sorted stably by lower-cased name.
std::vector<ExtensionInfo> list_roots(const std::optional<std::filesystem::path>& resource_root,
                                      const std::optional<std::filesystem::path>& user_root);

// What the file scheme keeps of a valid record.
ServedFolder served_folder(const ExtensionInfo& info);

// Lists both roots of `app` and replaces its id-to-folder map with the valid records.
std::vector<ExtensionInfo> list_all_extensions(AppHandle& app);

// The folder of a valid extension `id`: from the map when there is one (a
// miss is final), else from a fresh listing.
std::optional<ServedFolder> find_served_folder(AppHandle& app, const std::string& id);

}  // namespace zarn::extensions
