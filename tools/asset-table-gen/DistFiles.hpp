// The interface's output folder as the table sees it: every regular file,
// keyed "/" + its path relative to the folder, in byte order of the keys.
#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace zarn::assetgen {

struct DistFile {
  std::string key;    // "/assets/App-x.js"
  std::string bytes;  // the plain file
};

std::expected<std::vector<DistFile>, std::string> read_dist(const std::filesystem::path& dist);

}  // namespace zarn::assetgen
