// Removing a folder with everything in it by walking open folder descriptors,
// never paths: a folder swapped for a link while the walk runs is removed as
// the link, and nothing outside the folder is touched.
#pragma once
#include <string>

namespace zarn::editor {

// 0 when the folder at `path` and all its content are gone, else the errno
// of the first failure (what was removed before it stays removed).
int remove_tree(const std::string& path);

}  // namespace zarn::editor
