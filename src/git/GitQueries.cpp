#include "git/GitQueries.hpp"

#include "git/GitCommandLine.hpp"
#include "git/GitListParsers.hpp"
#include "git/GitRunner.hpp"
#include "git/GitStatusParser.hpp"

namespace zarn::git {

namespace {

std::optional<std::string> current_branch(const PaneLocation& location) {
  auto name = run_git_text(location, "rev-parse", "--abbrev-ref", "HEAD");
  if (name && *name == "HEAD") return std::nullopt;
  return name;
}

}  // namespace

json git_branch(const PaneLocation& location) {
  auto name = run_git_text(location, "rev-parse", "--abbrev-ref", "HEAD");
  if (!name) return nullptr;
  if (*name != "HEAD") return *name;
  auto hash = run_git_text(location, "rev-parse", "--short", "HEAD");
  if (!hash) return nullptr;
  return "detached @ " + *hash;
}

GitReply git_status(const PaneLocation& location) {
  auto outcome = run_git(location, kStatusArgs);
  if (!outcome) return std::unexpected(outcome.error());
  return to_json(parse_git_status(*outcome));
}

GitReply git_log(const PaneLocation& location, std::uint32_t limit) {
  auto outcome = run_git(location, log_args(limit));
  if (!outcome) return std::unexpected(outcome.error());
  return to_json(parse_log(*outcome));
}

GitReply git_file_diff(const PaneLocation& location, const std::string& file, bool staged) {
  std::vector<std::string> args{"diff"};
  if (staged) args.emplace_back("--cached");
  args.emplace_back("--");
  args.push_back(literal_pathspec(file));
  auto outcome = run_git(location, args);
  if (!outcome) return std::unexpected(outcome.error());
  return *outcome;
}

GitReply git_branches(const PaneLocation& location) {
  auto outcome = run_git(location, {"branch", "--format=%(refname:short)"});
  if (!outcome) return std::unexpected(outcome.error());
  GitBranches branches{std::nullopt, parse_branch_list(*outcome)};
  branches.current = current_branch(location);
  return to_json(branches);
}

}  // namespace zarn::git
