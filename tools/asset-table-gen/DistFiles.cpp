// Walks the dist folder. Symbolic links are followed to their files; anything
// that is neither a file nor a folder (sockets, fifos) is refused, since it
// cannot be part of a built interface.
#include "tools/asset-table-gen/DistFiles.hpp"

#include <algorithm>

#include "tools/codegen/GeneratedFile.hpp"

namespace zarn::assetgen {

std::expected<std::vector<DistFile>, std::string> read_dist(const std::filesystem::path& dist) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dist, ec))
    return std::unexpected("interface folder " + dist.string() + " is not a folder");

  std::vector<DistFile> files;
  fs::recursive_directory_iterator it(dist, fs::directory_options::follow_directory_symlink, ec);
  if (ec) return std::unexpected("cannot list " + dist.string() + ": " + ec.message());
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return std::unexpected("cannot list " + dist.string() + ": " + ec.message());
    const fs::path& path = it->path();
    if (it->is_directory(ec)) continue;
    if (!it->is_regular_file(ec))
      return std::unexpected(path.string() + " is not a regular file");
    auto bytes = codegen::read_file(path);
    if (!bytes) return std::unexpected(bytes.error());
    files.push_back(DistFile{"/" + path.lexically_relative(dist).generic_string(), std::move(*bytes)});
  }
  if (ec) return std::unexpected("cannot list " + dist.string() + ": " + ec.message());
  std::sort(files.begin(), files.end(),
            [](const DistFile& a, const DistFile& b) { return a.key < b.key; });
  return files;
}

}  // namespace zarn::assetgen
