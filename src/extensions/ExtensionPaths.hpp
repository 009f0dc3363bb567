// The two functions every file access of the extension subsystem goes
// through, so that no manifest, request or command reaches outside an
// extension's folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace zarn::extensions {

// `folder` joined with `rel`, judged by the text alone: refused when `rel` is
// empty, holds a NUL byte, begins with "/" or has a ".." component.
std::optional<std::filesystem::path> safe_join(const std::filesystem::path& folder, std::string_view rel);

// The canonical path of an existing regular file inside `folder` (symbolic
// links followed), or none: refused by safe_join, missing, not a regular
// file, or resolving outside the folder's canonical path.
std::optional<std::filesystem::path> resolve_inside(const std::filesystem::path& folder, std::string_view rel);

// True when `path` equals `base` or lies below it, compared component by component.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& base);

}  // namespace zarn::extensions
