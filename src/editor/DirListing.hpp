// The code pane's folder view: one folder's entries, folders first, each
// group ordered by lower-cased name.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "editor/EditorRecords.hpp"

namespace zarn::editor {

// `path` absent or blank lists the home folder.
FileResult<DirListing> list_dir(const std::optional<std::string>& path);

// Windows verbatim prefixes removed (\\?\UNC\ becomes \\, \\?\ goes); other
// paths unchanged.
std::string strip_verbatim_prefix(std::string path);

// The name lower-cased code point by code point, for ordering.
std::string sort_key(std::string_view name);

// Folders first, then by sort key byte by byte; stable.
void sort_entries(std::vector<DirEntryInfo>& entries);

}  // namespace zarn::editor
