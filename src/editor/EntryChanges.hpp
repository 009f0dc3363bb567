// Creating, renaming and deleting entries from the code pane's file tree.
// None of them replaces an existing entry behind the user's back: creation
// and rename are exclusive in the system call itself, not only checked
// beforehand, and deletion never follows a link.
#pragma once
#include <string>

#include "editor/EditorRecords.hpp"

namespace zarn::editor {

FileResult<void> create_entry(const std::string& path, bool is_dir);
FileResult<void> rename_entry(const std::string& from, const std::string& to);
// A folder goes with everything inside it; anything else (a link to a folder
// too) as a single entry. The root and "." / ".." names are refused.
FileResult<void> delete_entry(const std::string& path);

}  // namespace zarn::editor
