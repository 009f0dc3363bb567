/*
 * Answers the read-only questions about a repository: each function puts its arguments together,
 * runs them through ReadOnlyGit and passes successful output to a parser or straight back. Git's
 * error text is handed on unchanged, except where only the branch name is asked for; there a
 * failure turns into null.
 */
#include "git/GitQueries.hpp"

#include "git/GitCommandLine.hpp"
#include "git/GitListParsers.hpp"
#include "git/GitRunner.hpp"
#include "git/GitStatusParser.hpp"
#include "git/ReadOnlyGit.hpp"

namespace zarn::git {

namespace {

// A submodule's status is asked of a git running in it, under its own
// config; only the commit it is at is compared here.
constexpr const char* kOnlySubmoduleCommits = "--ignore-submodules=dirty";

// A detached HEAD makes git print "HEAD" itself, which is no branch name and so becomes none.
std::optional<std::string> current_branch(ReadOnlyGit& git) {
  auto name = git.text({"rev-parse", "--abbrev-ref", "HEAD"});
  if (name && *name == "HEAD") return std::nullopt;
  return name;
}

}  // namespace

json git_branch(const PaneLocation& location) {
  ReadOnlyGit git(location);
  auto name = git.text({"rev-parse", "--abbrev-ref", "HEAD"});
  if (!name) return nullptr;
  if (*name != "HEAD") return *name;
  // Reached just for a detached HEAD, where a second run fetches the short hash, as in "detached @
  // 1a2b3c4".
  auto hash = git.text({"rev-parse", "--short", "HEAD"});
  if (!hash) return nullptr;
  return "detached @ " + *hash;
}

GitReply git_status(const PaneLocation& location) {
  auto args = kStatusArgs;
  args.emplace_back(kOnlySubmoduleCommits);
  auto outcome = ReadOnlyGit(location).run(args);
  if (!outcome) return std::unexpected(outcome.error());
  return to_json(parse_git_status(*outcome));
}

GitReply git_log(const PaneLocation& location, std::uint32_t limit) {
  auto args = log_args(limit);
  // Overrides a log.showSignature setting, whose extra lines parse_log would read as commits.
  args.emplace_back("--no-show-signature");
  auto outcome = ReadOnlyGit(location).run(args);
  if (!outcome) return std::unexpected(outcome.error());
  return to_json(parse_log(*outcome));
}

GitReply git_file_diff(const PaneLocation& location, const std::string& file, bool staged) {
  // Keeps configured external diff programs and text converters out, so the result is git's own
  // patch.
  std::vector<std::string> args{"diff", "--no-ext-diff", "--no-textconv", kOnlySubmoduleCommits};
  // With --cached the index is compared to HEAD; without it, the working file to the index.
  if (staged) args.emplace_back("--cached");
  args.emplace_back("--");
  args.push_back(literal_pathspec(file));
  auto outcome = ReadOnlyGit(location).run(args);
  if (!outcome) return std::unexpected(outcome.error());
  return *outcome;
}

GitReply git_branches(const PaneLocation& location) {
  ReadOnlyGit git(location);
  auto outcome = git.run({"branch", "--format=%(refname:short)"});
  if (!outcome) return std::unexpected(outcome.error());
  GitBranches branches{std::nullopt, parse_branch_list(*outcome)};
  // A failure here only leaves `current` null; the list already read is still returned.
  branches.current = current_branch(git);
  return to_json(branches);
}

}  // namespace zarn::git
