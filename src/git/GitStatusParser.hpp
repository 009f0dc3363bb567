// Reading `git status --porcelain=v1 -b -z`. The NUL-separated form is used
// because the line form quotes names with spaces or non-ASCII bytes and joins
// renames with " -> ", so names read from it may not exist; here every name
// comes back exactly as it is in the repository.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Json.hpp"

namespace zarn::git {

struct GitStatusEntry {
  std::string index;     // first status column, one character
  std::string worktree;  // second status column, one character
  std::string path;      // relative to the repository root; the new path of a rename or copy
  // The source path of a rename or copy: to leave a rename out of a commit,
  // both of its paths must leave the index.
  std::optional<std::string> from;
};

struct GitStatus {
  std::optional<std::string> branch;
  std::optional<std::string> upstream;
  std::uint32_t ahead = 0;
  std::uint32_t behind = 0;
  std::vector<GitStatusEntry> files;
};

// The arguments that produce what parse_git_status reads.
inline const std::vector<std::string> kStatusArgs{"status", "--porcelain=v1", "-b", "-z"};

// `output` is git's standard output, already decoded as UTF-8.
GitStatus parse_git_status(std::string_view output);

// The header record after "## ": branch, upstream and the tracking part
// ("[ahead 2, behind 1]") applied to `status`.
void parse_status_header(std::string_view rest, GitStatus& status);

// An unsigned 32-bit decimal with an optional "+", white space trimmed; 0
// for anything else.
std::uint32_t parse_count(std::string_view text);

ordered_json to_json(const GitStatus& status);

}  // namespace zarn::git
