// The git commands that change a repository for the git panel. None parses
// git's output: the answer is null or git's standard output, and nothing is
// rolled back when a second git run fails after a first one changed things.
#pragma once
#include <string>
#include <vector>

#include "git/GitQueries.hpp"

namespace zarn::git {

// Paths are as git's status names them (from the repository root) or
// absolute; each is passed as a literal pathspec.
GitReply git_stage(const PaneLocation& location, const std::vector<std::string>& files);
GitReply git_unstage(const PaneLocation& location, const std::vector<std::string>& files);
GitReply git_commit(const PaneLocation& location, const std::string& message, const std::vector<std::string>& files);
GitReply git_discard(const PaneLocation& location, const std::vector<std::string>& tracked,
                     const std::vector<std::string>& untracked);
GitReply git_checkout(const PaneLocation& location, const std::string& branch, bool create);
GitReply git_push(const PaneLocation& location);
GitReply git_pull(const PaneLocation& location);
GitReply git_stash(const PaneLocation& location);
GitReply git_stash_pop(const PaneLocation& location);

// The checks made before any git runs; the error text, or none when the
// call may go ahead.
std::optional<std::string> commit_message_problem(const std::string& message);
std::optional<std::string> branch_name_problem(const std::string& branch);

}  // namespace zarn::git
