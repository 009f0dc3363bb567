// The one way the git commands start git: on the host, or through wsl.exe for
// a WSL pane. Git never waits on a terminal prompt: it runs in its own session
// (no controlling terminal to open) with GIT_TERMINAL_PROMPT=0, so a push or
// pull that needs credentials fails instead of hanging the call.
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "git/PaneLocation.hpp"
#include "base/process/Process.hpp"

namespace zarn::git {

// Success: standard output, trailing white space removed. Error: standard
// error trimmed, or the success text when standard error is blank, or
// "couldn't run git: {}" when the child could not be run.
using GitOutcome = std::expected<std::string, std::string>;

GitOutcome run_git(const PaneLocation& location, const std::vector<std::string>& args);

// The finished child as it ran, for a caller that reads its exit code.
std::expected<process::Captured, std::string> capture_git(const PaneLocation& location,
                                                          const std::vector<std::string>& args);

// As run_git, but a success that printed only white space on standard
// output answers with its standard error trimmed at both ends: git push says
// what it did ("Everything up-to-date", the refs it sent) there alone.
GitOutcome run_git_reporting(const PaneLocation& location, const std::vector<std::string>& args);

// The outcome of a finished child, decoded and trimmed as above.
GitOutcome outcome_of(const process::Captured& run);
GitOutcome reported_outcome_of(const process::Captured& run);

// The text for a child that could not be run.
std::string run_failure_text(const process::SpawnError& error);

}  // namespace zarn::git
