/*
 * Starts git for a pane, collects what it printed and reduces it to one text, either the result or
 * the error. Running and judging are separate: capture_git reports an error only when the child
 * could not be run, and the outcome functions then decide by exit status.
 */
#include "git/GitRunner.hpp"

#include "git/GitCommandLine.hpp"
#include "base/process/OsError.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::git {

GitOutcome outcome_of(const process::Captured& run) {
  // Trimmed at the end only; leading white space stays in the result.
  std::string out(text::trim_white_end(text::decode_lossy_utf8(run.out)));
  if (run.status.success()) return out;
  std::string err(text::trim_white(text::decode_lossy_utf8(run.err)));
  // Some refusals appear on standard output alone, such as "nothing to commit" from git commit, so
  // that text stands in when standard error is blank.
  return std::unexpected(err.empty() ? std::move(out) : std::move(err));
}

std::string run_failure_text(const process::SpawnError& error) {
  return "couldn't run git: " + process::os_error_text(error.error);
}

GitOutcome reported_outcome_of(const process::Captured& run) {
  auto outcome = outcome_of(run);
  // Errors, and successes with visible output, pass through as they are.
  if (!outcome || !text::trim_white(*outcome).empty()) return outcome;
  return std::string(text::trim_white(text::decode_lossy_utf8(run.err)));
}

std::expected<process::Captured, std::string> capture_git(const PaneLocation& location,
                                                          const std::vector<std::string>& args) {
  process::SpawnOptions options;
  options.argv = git_command_line(location, args);
  options.env = {{"GIT_TERMINAL_PROMPT", "0"}};
  options.grouping = process::Grouping::NewSession;
  // A git or hook that reads standard input gets end of file at once instead of waiting.
  options.in = process::Stdio::null();
  auto run = process::run_capture(std::move(options));
  if (!run) return std::unexpected(run_failure_text(run.error()));
  return std::move(*run);
}

GitOutcome run_git(const PaneLocation& location, const std::vector<std::string>& args) {
  auto run = capture_git(location, args);
  if (!run) return std::unexpected(run.error());
  return outcome_of(*run);
}

GitOutcome run_git_reporting(const PaneLocation& location, const std::vector<std::string>& args) {
  auto run = capture_git(location, args);
  if (!run) return std::unexpected(run.error());
  return reported_outcome_of(*run);
}

}  // namespace zarn::git
