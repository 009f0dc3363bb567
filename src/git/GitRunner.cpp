#include "git/GitRunner.hpp"

#include "git/GitCommandLine.hpp"
#include "base/process/OsError.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::git {

GitOutcome outcome_of(const process::Captured& run) {
  std::string out(text::trim_white_end(text::decode_lossy_utf8(run.out)));
  if (run.status.success()) return out;
  std::string err(text::trim_white(text::decode_lossy_utf8(run.err)));
  return std::unexpected(err.empty() ? std::move(out) : std::move(err));
}

std::string run_failure_text(const process::SpawnError& error) {
  return "couldn't run git: " + process::os_error_text(error.error);
}

GitOutcome run_git(const PaneLocation& location, const std::vector<std::string>& args) {
  process::SpawnOptions options;
  options.argv = git_command_line(location, args);
  options.env = {{"GIT_TERMINAL_PROMPT", "0"}};
  options.grouping = process::Grouping::NewSession;
  options.in = process::Stdio::null();
  auto run = process::run_capture(std::move(options));
  if (!run) return std::unexpected(run_failure_text(run.error()));
  return outcome_of(*run);
}

std::optional<std::string> run_git_text(const PaneLocation& location, std::string first, std::string second,
                                        std::string third) {
  auto outcome = run_git(location, {std::move(first), std::move(second), std::move(third)});
  if (!outcome) return std::nullopt;
  auto text = text::trim_white(*outcome);
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

}  // namespace zarn::git
