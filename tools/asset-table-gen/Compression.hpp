// Brotli compression of the table's files and the script hashes that go with
// them; the slow part of the build step, so files are compressed in parallel.
#pragma once
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tools/asset-table-gen/DistFiles.hpp"

namespace zarn::assetgen {

inline constexpr int kBrotliQuality = 11;

// One brotli stream per file, in the order of `files`.
std::expected<std::vector<std::string>, std::string> compress_all(const std::vector<DistFile>& files,
                                                                  unsigned threads);

// "'sha256-" + base64 of the file's SHA-256 + "'".
std::string script_hash(std::string_view plain);

bool is_script(std::string_view key);

}  // namespace zarn::assetgen
