/*
 * Lists the filter drivers named in git's config once per object, turns the ones to be disabled
 * into command-line options, and puts those options in front of each query's arguments. A query
 * calls run(), which first asks options() for the cached guard. If the listing failed, run()
 * returns that error and the query is never started, so git doesn't run with filters that couldn't
 * be ruled out. text() builds on run() and folds errors and blank output into no value.
 */
#include "git/ReadOnlyGit.hpp"

#include <algorithm>

#include "base/text/Utf8Text.hpp"

namespace zarn::git {

namespace {

// git config's exit codes: nothing matched, and an option it doesn't know.
constexpr int kNoMatch = 1;
constexpr int kUsage = 129;

// Scopes not named here, such as "local" and "worktree", belong to the repository, so their
// drivers get disabled.
bool trusted_scope(std::string_view scope) { return scope == "system" || scope == "global" || scope == "command"; }

// "filter.<name>.<setting>" -> <name>; none for a key without a setting.
std::optional<std::string_view> driver_of(std::string_view key) {
  constexpr std::string_view prefix = "filter.";
  if (!key.starts_with(prefix)) return std::nullopt;
  key.remove_prefix(prefix.size());
  // Searching from the right keeps dots inside a driver name: "filter.a.b.clean" gives "a.b".
  auto dot = key.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return key.substr(0, dot);
}

std::vector<std::string_view> nul_fields(std::string_view listing) {
  std::vector<std::string_view> fields;
  while (!listing.empty()) {
    auto end = listing.find('\0');
    // With no NUL left, end is npos and substr takes the remainder, so an unterminated last field
    // is kept.
    fields.push_back(listing.substr(0, end));
    if (end == std::string_view::npos) break;
    listing.remove_prefix(end + 1);
  }
  return fields;
}

}  // namespace

std::vector<std::string> filter_listing_args(bool with_scope) {
  std::vector<std::string> args{"config"};
  if (with_scope) args.emplace_back("--show-scope");
  args.insert(args.end(), {"-z", "--name-only", "--get-regexp", "^filter\\."});
  return args;
}

std::expected<std::vector<std::string>, std::string> repository_filter_drivers(std::string_view listing,
                                                                              bool with_scope) {
  auto fields = nul_fields(listing);
  std::vector<std::string> names;
  std::size_t step = with_scope ? 2 : 1;
  // With scopes the name is the second field of each pair; the bound drops a trailing half pair
  // instead of reading past the end.
  for (std::size_t i = 0; i + step <= fields.size(); i += step) {
    if (with_scope && trusted_scope(fields[i])) continue;
    auto name = driver_of(fields[i + step - 1]);
    if (!name) continue;
    // For a driver "a=b", the option "filter.a=b.clean=" would set the key "filter.a" and leave
    // the real filter active.
    if (name->find('=') != std::string_view::npos)
      return std::unexpected("refusing to run git here: the repository's config defines filter \"" +
                             text::decode_lossy_utf8(*name) + "\", whose name git cannot be told to skip");
    if (std::find(names.begin(), names.end(), *name) == names.end()) names.emplace_back(*name);
  }
  return names;
}

std::vector<std::string> read_only_options(const std::vector<std::string>& filter_drivers) {
  std::vector<std::string> options{"--no-optional-locks", "-c", "core.hooksPath=/dev/null", "-c",
                                   "core.fsmonitor=false"};
  for (const auto& name : filter_drivers) {
    // A required filter that does nothing counts as a failure in git, so required must be off once
    // the commands are emptied.
    for (const char* setting : {".clean=", ".smudge=", ".process=", ".required=false"}) {
      options.emplace_back("-c");
      options.push_back("filter." + name + setting);
    }
  }
  return options;
}

const std::expected<std::vector<std::string>, std::string>& ReadOnlyGit::options() {
  // Errors are cached too, so a failed listing keeps refusing queries for this object's lifetime.
  if (options_) return *options_;
  bool with_scope = true;
  auto listed = capture_git(location_, filter_listing_args(with_scope));
  if (listed && listed->status.code == kUsage) {
    with_scope = false;
    listed = capture_git(location_, filter_listing_args(with_scope));
  }
  if (!listed) {
    options_ = std::unexpected(listed.error());
  } else if (listed->status.code == kNoMatch && listed->err.empty()) {
    options_ = read_only_options({});
  } else if (!listed->status.success()) {
    options_ = std::unexpected(outcome_of(*listed).error());
  } else if (auto drivers = repository_filter_drivers(listed->out, with_scope); !drivers) {
    options_ = std::unexpected(drivers.error());
  } else {
    options_ = read_only_options(*drivers);
  }
  return *options_;
}

GitOutcome ReadOnlyGit::run(const std::vector<std::string>& args) {
  const auto& guard = options();
  if (!guard) return std::unexpected(guard.error());
  // Works on a copy, so one query's arguments never enter the cached options. Git takes these
  // options only before the subcommand.
  auto argv = *guard;
  argv.insert(argv.end(), args.begin(), args.end());
  return run_git(location_, argv);
}

std::optional<std::string> ReadOnlyGit::text(const std::vector<std::string>& args) {
  auto outcome = run(args);
  if (!outcome) return std::nullopt;
  auto trimmed = text::trim_white(*outcome);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace zarn::git
