// The read-only queries (status, diffs, log, branch badge and list) run
// whenever the user looks at a folder, not when they ask git to act, and the
// folder may come from anywhere: its .git/config can name commands that git
// runs for these queries. Each query runs git so that it runs none of them:
//   --no-optional-locks       no index write, so no post-index-change hook
//   core.hooksPath=/dev/null  no hook at all
//   core.fsmonitor=false      no file-system monitor command
//   filter.<name>.clean, .smudge and .process empty, .required false, for
//                             every filter driver the repository's own config
//                             defines (the user's and the system's stay)
// and each query adds its own: diffs without external diff or textconv
// commands, status and diffs without looking into submodules (each has a
// config of its own), the log without signature checks (gpg.program).
// Commit, stage, checkout, pull and push are the user's own git and keep
// hooks and filters.
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/GitRunner.hpp"
#include "git/PaneLocation.hpp"

namespace zarn::git {

// `git config` listing every filter setting: "<scope>\0<name>\0" pairs, or
// "<name>\0" alone for a git that has no --show-scope (older than 2.26).
std::vector<std::string> filter_listing_args(bool with_scope);

// The driver names, once each, that the listing defines outside the user's,
// the system's and the command line's config; every name when the listing
// has no scopes. An error when a name cannot be turned off on git's command
// line ("-c" splits at the first "=").
std::expected<std::vector<std::string>, std::string> repository_filter_drivers(std::string_view listing,
                                                                              bool with_scope);

// The options before the query's own arguments.
std::vector<std::string> read_only_options(const std::vector<std::string>& filter_drivers);

// Runs the read-only queries of one folder; the first run lists the
// repository's filter drivers for all of them.
class ReadOnlyGit {
 public:
  explicit ReadOnlyGit(PaneLocation location) : location_(std::move(location)) {}

  GitOutcome run(const std::vector<std::string>& args);
  // Present only when the run succeeded and printed more than white space;
  // trimmed at both ends.
  std::optional<std::string> text(const std::vector<std::string>& args);

 private:
  const std::expected<std::vector<std::string>, std::string>& options();

  PaneLocation location_;
  std::optional<std::expected<std::vector<std::string>, std::string>> options_;
};

}  // namespace zarn::git
