// The filter variable's directives: which values are taken, which fall back
// to the default, and which target wins when several match.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "log/LevelFilter.hpp"

namespace {

using zarn::log::Level;
using zarn::log::LevelFilter;

struct Probe {
  Level level;
  const char* target;
  bool kept;
};

struct FilterCase {
  const char* why;
  // Unset and empty must stay apart: unset gives the default filter, while an empty text gives a
  // filter that passes errors only.
  std::optional<std::string> variable;  // nullopt: not set
  std::vector<Probe> probes;
};

// Matching is by plain text prefix, so zarnholt also covers zarnholt_lib::webview. With
// "error,zarnholt=debug,zarnholt_lib=off" all three directives match that target, and the longest,
// zarnholt_lib, wins and silences even its errors. With "warn,zarnholt::pty=trace" the target
// zarnholt::ext misses the longer directive and falls back to warn, which drops Info and keeps
// Warn.
TEST(LevelFilter, VariableValues) {
  const FilterCase cases[] = {
      {"unset: the default keeps the program's debug lines and others from info",
       std::nullopt,
       {{Level::Debug, "zarnholt::pty", true},
        {Level::Trace, "zarnholt::pty", false},
        {Level::Debug, "hyper", false},
        {Level::Info, "hyper", true}}},
      {"a bare level applies to every target",
       "debug",
       {{Level::Debug, "anything", true}, {Level::Debug, "zarnholt", true}, {Level::Trace, "zarnholt", false}}},
      {"one unknown level discards the whole variable for the default",
       "info,zarnholt=verbose",
       {{Level::Debug, "zarnholt::web", true}, {Level::Debug, "other", false}, {Level::Info, "other", true}}},
      {"set but empty: no directives, only errors pass",
       "",
       {{Level::Error, "zarnholt", true}, {Level::Warn, "zarnholt", false}, {Level::Debug, "zarnholt::pty", false}}},
      {"the longest matching target wins over a shorter one and the bare level",
       "warn,zarnholt::pty=trace",
       {{Level::Trace, "zarnholt::pty", true},
        {Level::Info, "zarnholt::ext", false},
        {Level::Warn, "zarnholt::ext", true}}},
      {"targets match by prefix, module paths included",
       "error,zarnholt=debug,zarnholt_lib=off",
       {{Level::Debug, "zarnholt_lib::webview", false},
        {Level::Error, "zarnholt_lib::webview", false},
        {Level::Debug, "zarnholt::auth", true}}},
      {"a prefix covers module paths of the program under the default",
       std::nullopt,
       {{Level::Debug, "zarnholt_lib::webview", true}}},
      {"levels are case-insensitive and blanks around directives are allowed",
       " WARN , zarnholt::ext = Debug ",
       {{Level::Debug, "zarnholt::ext", true}, {Level::Info, "zarnholt", false}}},
      {"a target without a level is not a directive",
       "zarnholt",
       {{Level::Debug, "zarnholt::pty", true}, {Level::Debug, "other", false}}},
      {"an empty target is not a directive",
       "=debug",
       {{Level::Debug, "other", false}, {Level::Info, "other", true}}},
      {"a target directive only: other targets keep errors only",
       "zarnholt::pty=debug",
       {{Level::Debug, "zarnholt::pty", true}, {Level::Warn, "zarnholt::web", false},
        {Level::Error, "zarnholt::web", true}}},
      {"off silences even errors",
       "off",
       {{Level::Error, "zarnholt", false}}},
      {"text that is not valid UTF-8 falls back to the default",
       std::string("debug,zarn\xff=trace"),
       {{Level::Debug, "other", false}, {Level::Debug, "zarnholt", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // An unset variable has to be passed on as nullopt, not as an empty view, or it would lose the
    // default. The view points into the case's own string, which outlives the filter.
    auto filter = c.variable ? LevelFilter::from_variable(std::string_view(*c.variable))
                             : LevelFilter::from_variable(std::nullopt);
    // All probes of a case question the same filter, so each case checks what is kept and, in
    // most, also what is dropped.
    for (const auto& probe : c.probes) {
      SCOPED_TRACE(probe.target);
      EXPECT_EQ(filter.enabled(probe.level, probe.target), probe.kept) << static_cast<int>(probe.level);
    }
  }
}

// Blank parts between commas are skipped, not treated as malformed: "," gives zero directives,
// whereas "=debug" discards the variable and brings back the default. The default itself holds two
// directives, so counting them tells it from an empty filter.
TEST(LevelFilter, EmptyVariableHasNoDirectivesAndIsNotTheDefault) {
  EXPECT_TRUE(LevelFilter::from_variable(std::string_view("")).directives().empty());
  EXPECT_EQ(LevelFilter::from_variable(std::string_view(",")).directives().size(), 0u);
  EXPECT_EQ(LevelFilter::from_variable(std::nullopt).directives().size(), 2u);
}

}  // namespace
