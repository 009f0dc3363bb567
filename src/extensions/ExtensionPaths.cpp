/*
 * Resolves a relative name to a file of an extension folder in two stages: safe_join refuses bad
 * text before the disk is touched, then resolve_inside compares canonical paths, which catches
 * links that lead out.
 */
#include "extensions/ExtensionPaths.hpp"

#include <system_error>

namespace zarn::extensions {

namespace fs = std::filesystem;

std::optional<fs::path> safe_join(const fs::path& folder, std::string_view rel) {
  if (rel.empty() || rel.find('\0') != std::string_view::npos || rel.front() == '/') return std::nullopt;
  std::size_t start = 0;
  while (start <= rel.size()) {
    auto end = rel.find('/', start);
    if (end == std::string_view::npos) end = rel.size();
    // Only a whole component counts: "a/../b" is refused, while "a..b/c" passes.
    if (rel.substr(start, end - start) == "..") return std::nullopt;
    start = end + 1;
  }
  return folder / fs::path(std::string(rel));
}

bool is_within(const fs::path& path, const fs::path& base) {
  auto p = path.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++p) {
    if (b->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *b) return false;
  }
  return true;
}

std::optional<fs::path> resolve_inside(const fs::path& folder, std::string_view rel) {
  auto joined = safe_join(folder, rel);
  if (!joined) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*joined, ec)) return std::nullopt;
  // The folder is made canonical too, since a link in its own path would otherwise make its files
  // look as if they lay outside.
  auto canonical_folder = fs::canonical(folder, ec);
  if (ec) return std::nullopt;
  auto canonical_file = fs::canonical(*joined, ec);
  if (ec) return std::nullopt;
  if (!is_within(canonical_file, canonical_folder)) return std::nullopt;
  return canonical_file;
}

}  // namespace zarn::extensions
