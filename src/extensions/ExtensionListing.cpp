// Listing never fails: an unreadable root or entry contributes nothing, and
// a problem of one folder becomes that folder's invalid record.
#include "extensions/ExtensionListing.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "extensions/ExtensionPaths.hpp"
#include "extensions/ExtensionState.hpp"
#include "extensions/ManifestChecks.hpp"
#include "extensions/UnicodeLower.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::extensions {

namespace fs = std::filesystem;

namespace {

// A missing, unreadable or non-UTF-8 file gives none in each case, and load_one reports them all
// with one message.
std::optional<std::string> read_text_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream read;
  read << in.rdbuf();
  if (in.bad()) return std::nullopt;
  std::string s = read.str();
  if (!text::is_valid_utf8(s)) return std::nullopt;
  return s;
}

// Reads, parses and checks the manifest in that order and stops at the first problem, whose text
// becomes the record's error. Only a manifest that passes all three steps gives the record its own
// id and name in place of the folder's.
ExtensionInfo load_one(const fs::path& folder, const std::string& slug, const std::string& dir,
                       const std::string& source) {
  auto text = read_text_file(folder / kManifestFile);
  if (!text) return invalid_extension_info(slug, dir, source, "missing extension.json");
  auto manifest = parse_manifest(*text);
  if (!manifest) return invalid_extension_info(slug, dir, source, "invalid extension.json: " + manifest.error());
  if (auto problem = first_failed_check(*manifest, folder)) return invalid_extension_info(slug, dir, source, *problem);

  ExtensionInfo info;
  info.id = manifest->id;
  info.name = manifest->name;
  info.version = manifest->version;
  info.entry = manifest->entry;
  info.description = manifest->description;
  info.author = manifest->author;
  info.icon = manifest->icon;
  info.surfaces = manifest->surfaces;
  info.permissions = manifest->permissions;
  info.engine = manifest->engine.value_or("iframe");
  if (manifest->panel) info.panel = *manifest->panel;
  info.min_zarn_version = manifest->min_zarn_version;
  info.dir = dir;
  info.slug = slug;
  info.source = source;
  info.entry_path = text::decode_lossy_utf8(resolve_inside(folder, manifest->entry)->string());
  // An icon that does not resolve at this point leaves icon_path absent, and the record stays
  // valid.
  if (manifest->icon)
    if (auto icon = resolve_inside(folder, *manifest->icon)) info.icon_path = text::decode_lossy_utf8(icon->string());
  info.valid = true;
  return info;
}

}  // namespace

std::optional<fs::path> user_extensions_dir(const AppPaths& paths) {
  if (!paths.data_dir) return std::nullopt;
  auto dir = *paths.data_dir / "extensions";
  std::error_code ec;
  // The error code only keeps create_directories from throwing, for example on a read-only disk;
  // the path is returned either way.
  fs::create_directories(dir, ec);
  return dir;
}

std::optional<fs::path> resource_extensions_dir(const AppPaths& paths) {
  if (!paths.resource_dir) return std::nullopt;
  auto dir = *paths.resource_dir / "extensions";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return std::nullopt;
  return dir;
}

void load_extensions_dir(const fs::path& root, std::string_view source, std::vector<ExtensionInfo>& out) {
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  if (ec) return;
  // increment(ec) reports a read error instead of throwing, so the records gathered before it are
  // kept.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    fs::path path = root / it->path().filename();
    std::error_code type_ec;
    // This follows symbolic links, so a link to a folder is listed like a folder. It has its own
    // error code, so a bad entry is skipped without ending the loop.
    if (!fs::is_directory(path, type_ec)) continue;
    std::string slug = text::decode_lossy_utf8(it->path().filename().string());
    // This also hides the ".<name>.removing" folder that remove_extension renames to, which may be
    // half deleted.
    if (slug.starts_with(".")) continue;
    out.push_back(load_one(path, slug, text::decode_lossy_utf8(path.string()), std::string(source)));
  }
}

std::vector<ExtensionInfo> list_roots(const std::optional<fs::path>& resource_root,
                                      const std::optional<fs::path>& user_root) {
  std::vector<ExtensionInfo> found;
  // The bundled root must be loaded first, because the merge below lets the later record win.
  if (resource_root) load_extensions_dir(*resource_root, "bundled", found);
  if (user_root) load_extensions_dir(*user_root, "user", found);

  std::vector<ExtensionInfo> merged;
  std::unordered_map<std::string, std::size_t> position;
  for (auto& info : found) {
    // merged.size() is the index the record will get if its id is new. With bundled "a" and "b"
    // followed by user "a", the third emplace finds index 0, so the user record takes the first
    // place and "b" stays second. The key is copied here, before info is moved from.
    auto [it, fresh] = position.emplace(info.id, merged.size());
    if (fresh) merged.push_back(std::move(info));
    else merged[it->second] = std::move(info);
  }

  std::vector<std::pair<std::string, std::size_t>> keys;
  // Pairs each lowered name with its index, so names are lowered once and records moved once.
  // "Beta", "alpha" gives ("beta", 0), ("alpha", 1), which sorts to the indexes 1, 0.
  for (std::size_t i = 0; i < merged.size(); ++i) keys.emplace_back(unicode_lower(merged[i].name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ExtensionInfo> sorted;
  sorted.reserve(merged.size());
  for (const auto& key : keys) sorted.push_back(std::move(merged[key.second]));
  return sorted;
}

ServedFolder served_folder(const ExtensionInfo& info) {
  auto has = [&](const char* permission) {
    return std::find(info.permissions.begin(), info.permissions.end(), permission) != info.permissions.end();
  };
  // Filled by position: the order must match the fields of ServedFolder, and swapping the two
  // flags would still compile. Permissions holding only "embeds" give own_origin true and
  // saves_files false.
  return ServedFolder{info.dir, has("embeds"), has("downloads")};
}

std::vector<ExtensionInfo> list_all_extensions(AppHandle& app) {
  auto list = list_roots(resource_extensions_dir(app.paths()), user_extensions_dir(app.paths()));
  std::map<std::string, ServedFolder> dirs;
  // Invalid records are left out, so their folders are never served, though the returned list
  // still shows them.
  for (const auto& info : list)
    if (info.valid) dirs.emplace(info.id, served_folder(info));
  extension_state(app).replace_dirs(std::move(dirs));
  return list;
}

std::optional<ServedFolder> find_served_folder(AppHandle& app, const std::string& id) {
  ServedFolder folder;
  switch (extension_state(app).lookup(id, folder)) {
    case ExtensionState::Lookup::Found: return folder;
    // A map exists, so the miss stands without a new scan; a folder added by hand is found only
    // after a later listing or a removal.
    case ExtensionState::Lookup::Missing: return std::nullopt;
    case ExtensionState::Lookup::NoMap: break;
  }
  // This listing also stores a map, so lookups after it are answered without reading the disk
  // until the map is cleared.
  for (const auto& info : list_all_extensions(app))
    if (info.id == id && info.valid) return served_folder(info);
  return std::nullopt;
}

}  // namespace zarn::extensions
