// Where capture files live and the only two things done to them here:
// saving a new one and deleting one on request. The folder is the app data
// folder's "captures"; without a data folder it is a private folder of this
// user under the temporary folder (a shared "/tmp/captures" could be made in
// advance by anyone, and its files read by anyone).
#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/core/AppPaths.hpp"
#include "screenshot/RgbaImage.hpp"

namespace zarn::screenshot {

struct CapturesFolder {
  std::filesystem::path path;
  bool private_temp = false;  // the temporary-folder fallback
  std::string problem;        // non-empty: the folder must not be used
};

// Resolves the folder and creates it (with missing parents) on every call.
// A failure to create it is left for the file operation that follows.
CapturesFolder captures_folder(const AppPaths& paths);
std::filesystem::path captures_dir(const AppPaths& paths);

// Writes the image as a new "shot-{uuid}.png" and answers its path as text.
// The file appears complete or not at all.
std::expected<std::string, std::string> save_capture(const AppPaths& paths, const RgbaImage& image);

// Deletes `path` when it resolves to a strict descendant of the folder.
std::expected<void, std::string> discard_capture(const AppPaths& paths, const std::string& path);

}  // namespace zarn::screenshot
