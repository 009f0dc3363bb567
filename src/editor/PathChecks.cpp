/*
 * Judges paths by their text alone, without asking the file system.
 */
#include "editor/PathChecks.hpp"

#include <filesystem>

#include "editor/EditorRecords.hpp"

namespace zarn::editor {

namespace {

// Stops at one character, so "/" stays "/" and never becomes empty.
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::optional<std::string> nul_problem(std::string_view path) {
  if (path.find('\0') == std::string_view::npos) return std::nullopt;
  return path_text(path) + ": file name contained an unexpected NUL byte";
}

std::optional<std::string> delete_problem(std::string_view path) {
  // Normalised first, so "/a/.." becomes "/" and is refused too.
  auto normal = std::filesystem::path(std::string{path}).lexically_normal();
  if (normal.has_root_directory() && !normal.has_relative_path())
    return path_text(path) + ": refusing to delete the root folder";
  // Taken from the path as given, since normalising "a/b/.." would hide the "..".
  auto last = std::filesystem::path(std::string(without_trailing_slashes(path))).filename();
  if (last == "." || last == "..") return path_text(path) + ": refusing to delete \".\" or \"..\"";
  return std::nullopt;
}

std::string parent_folder(std::string_view path) {
  // Without the stripping, "a/b/" would give "a/b" instead of "a".
  return std::filesystem::path(std::string(without_trailing_slashes(path))).parent_path().native();
}

}  // namespace zarn::editor
