// Decides which log events are kept: a list of directives read from the
// filter variable ("SPDLOG_LEVEL"), each a bare level or "target=level".
// Targets match by prefix, so "zarnholt" covers "zarnholt::pty" and
// "zarnholt_lib::webview"; the longest matching target wins, then the bare
// level. A variable that is not valid text or has one bad directive is
// discarded as a whole and the default "info,zarnholt=debug" applies.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Log.hpp"

namespace zarn::log {

inline constexpr std::string_view kFilterVariable = "SPDLOG_LEVEL";
inline constexpr std::string_view kDefaultDirectives = "info,zarnholt=debug";

class LevelFilter {
 public:
  // The most verbose level a directive lets through; 0 means "off".
  using Verbosity = int;

  struct Directive {
    std::string target;  // empty for a bare level
    Verbosity max;
  };

  // Parses comma-separated directives; nullopt when any directive is invalid.
  // Empty pieces (as in "" or "info,") carry no directive.
  static std::optional<LevelFilter> parse(std::string_view text);

  // The filter for the variable's value (nullopt when it is not set).
  static LevelFilter from_variable(std::optional<std::string_view> value);
  static LevelFilter from_environment();
  static LevelFilter default_filter();

  bool enabled(Level level, std::string_view target) const;
  const std::vector<Directive>& directives() const { return directives_; }

 private:
  std::vector<Directive> directives_;
};

}  // namespace zarn::log
