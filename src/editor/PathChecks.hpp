// Checks on paths from the interface before any file is touched: an embedded
// NUL would silently cut the path short at the system call, and deleting the
// root or a "." / ".." name is refused as `rm` refuses it.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zarn::editor {

// The error text when `path` holds a NUL byte, else none.
std::optional<std::string> nul_problem(std::string_view path);

// The error text when `path` must not be deleted, else none.
std::optional<std::string> delete_problem(std::string_view path);

// The folder holding `path` (trailing "/" ignored); empty when the path has
// no folder part.
std::string parent_folder(std::string_view path);

}  // namespace zarn::editor
