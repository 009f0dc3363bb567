// The read-only git commands behind the branch badge and the git panel: each
// runs git once or twice in the pane's folder and turns its output into the
// record the interface shows.
#pragma once
#include <cstdint>
#include <expected>
#include <string>

#include "framework/core/Json.hpp"
#include "git/PaneLocation.hpp"

namespace zarn::git {

using GitReply = std::expected<ordered_json, std::string>;

// The branch name, "detached @ <short hash>", or null; never an error.
json git_branch(const PaneLocation& location);
GitReply git_status(const PaneLocation& location);
GitReply git_log(const PaneLocation& location, std::uint32_t limit);
// `file` as git's status names it (from the repository root) or absolute.
GitReply git_file_diff(const PaneLocation& location, const std::string& file, bool staged);
GitReply git_branches(const PaneLocation& location);

}  // namespace zarn::git
