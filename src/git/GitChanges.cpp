/*
 * Builds the argument lists for git commands that change the index, the working tree, branches,
 * the stash or a remote, and runs them through the shared runner. Message and branch checks come
 * before the first git run, so a refused call changes nothing. Steps that take two runs stop at
 * the first failure. File paths pass through one helper that makes them literal.
 */
#include "git/GitChanges.hpp"

#include "git/GitCommandLine.hpp"
#include "git/GitRunner.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::git {

namespace {

// The "--" ends git's options, so a file named "-f" stays a file: {"add"} with "-f" gives add --
// :(top,literal)-f.
std::vector<std::string> with_paths(std::vector<std::string> args, const std::vector<std::string>& paths) {
  args.emplace_back("--");
  auto specs = literal_pathspecs(paths);
  args.insert(args.end(), specs.begin(), specs.end());
  return args;
}

GitReply as_null(const GitOutcome& outcome) {
  if (!outcome) return std::unexpected(outcome.error());
  return nullptr;
}

GitReply as_text(const GitOutcome& outcome) {
  if (!outcome) return std::unexpected(outcome.error());
  return *outcome;
}

}  // namespace

std::optional<std::string> commit_message_problem(const std::string& message) {
  if (text::is_blank(message)) return "Commit message is empty.";
  return std::nullopt;
}

// The blank test comes first, so front() is not reached for an empty name.
std::optional<std::string> branch_name_problem(const std::string& branch) {
  if (text::is_blank(branch)) return "Branch name is empty.";
  // git would read it as an option ("-f" discards every local change); no
  // branch name can begin with "-".
  if (branch.front() == '-') return "Branch name must not begin with \"-\".";
  return std::nullopt;
}

GitReply git_stage(const PaneLocation& location, const std::vector<std::string>& files) {
  return as_null(run_git(location, with_paths({"add"}, files)));
}

// Copies the HEAD entries of these paths back into the index; the working files keep their
// content.
GitReply git_unstage(const PaneLocation& location, const std::vector<std::string>& files) {
  return as_null(run_git(location, with_paths({"reset", "-q", "HEAD"}, files)));
}

// With files, they are added first and the commit then takes the whole index, including anything
// staged earlier. With none, just what is already staged is committed.
GitReply git_commit(const PaneLocation& location, const std::string& message, const std::vector<std::string>& files) {
  if (auto problem = commit_message_problem(message)) return std::unexpected(*problem);
  if (!files.empty()) {
    auto added = run_git(location, with_paths({"add"}, files));
    if (!added) return std::unexpected(added.error());
  }
  return as_text(run_git(location, {"commit", "-m", message}));
}

// Tracked files are restored from the index, so their staged changes survive; untracked ones are
// deleted. Each list is tested for empty first, because "git clean -f -d" without a path would
// delete every untracked file under the pane's folder.
GitReply git_discard(const PaneLocation& location, const std::vector<std::string>& tracked,
                     const std::vector<std::string>& untracked) {
  if (!tracked.empty()) {
    auto restored = run_git(location, with_paths({"checkout"}, tracked));
    if (!restored) return std::unexpected(restored.error());
  }
  // "-d": an untracked folder is listed as one entry ("dir/"), and without
  // it git would leave the folder in place and still exit with success.
  if (!untracked.empty()) return as_null(run_git(location, with_paths({"clean", "-f", "-d"}, untracked)));
  return nullptr;
}

GitReply git_checkout(const PaneLocation& location, const std::string& branch, bool create) {
  if (auto problem = branch_name_problem(branch)) return std::unexpected(*problem);
  std::vector<std::string> args{"checkout"};
  if (create) args.emplace_back("-b");
  args.push_back(branch);
  return as_text(run_git(location, args));
}

GitReply git_push(const PaneLocation& location) { return as_text(run_git_reporting(location, {"push"})); }
GitReply git_pull(const PaneLocation& location) { return as_text(run_git(location, {"pull"})); }
GitReply git_stash(const PaneLocation& location) { return as_text(run_git(location, {"stash", "push"})); }
// If the stash does not apply cleanly, git keeps the stash entry.
GitReply git_stash_pop(const PaneLocation& location) { return as_text(run_git(location, {"stash", "pop"})); }

}  // namespace zarn::git
