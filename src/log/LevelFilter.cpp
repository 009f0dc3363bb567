/*
 * Builds a log filter from directive text and applies it to events. The path runs from
 * from_environment through from_variable to parse, with default_filter taking over when the
 * variable is unset, not UTF-8 or not parseable. After that the directive list is only read:
 * enabled scans it for each query and picks one directive to compare the level with.
 */
#include "log/LevelFilter.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "base/text/Utf8Text.hpp"

namespace zarn::log {

namespace {

// When no directive matches a target (and for a set but empty variable, which
// has no directives at all) only errors are kept: errors are never silent
// unless a directive says "off".
constexpr LevelFilter::Verbosity kUnmatchedVerbosity = static_cast<int>(Level::Error);

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Letter case does not matter, so "WARN" and "warn" are equal; an unknown word gives nullopt,
// which parse turns into a failure of the whole text.
std::optional<LevelFilter::Verbosity> parse_level(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "off") return 0;
  if (lower == "error") return static_cast<int>(Level::Error);
  if (lower == "warn") return static_cast<int>(Level::Warn);
  if (lower == "info") return static_cast<int>(Level::Info);
  if (lower == "debug") return static_cast<int>(Level::Debug);
  if (lower == "trace") return static_cast<int>(Level::Trace);
  return std::nullopt;
}

bool valid_target(std::string_view target) {
  if (target.empty()) return false;
  // Runs after the outer blanks are trimmed, so any white space found here lies inside the target.
  return std::none_of(target.begin(), target.end(), [](unsigned char c) {
    return std::isspace(c) || c == '=' || c == '[' || c == ']' || c == '{' || c == '}';
  });
}

}  // namespace

std::optional<LevelFilter> LevelFilter::parse(std::string_view text) {
  LevelFilter filter;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    auto piece = trim(text.substr(start, comma - start));
    // Moved on before any continue below, or an empty piece would repeat forever.
    start = comma + 1;
    if (piece.empty()) continue;
    auto eq = piece.find('=');
    if (eq == std::string_view::npos) {
      auto level = parse_level(piece);
      // One bad piece discards the directives already collected: "info,zarnholt" fails because
      // "zarnholt" is not a level.
      if (!level) return std::nullopt;
      filter.directives_.push_back({"", *level});
      continue;
    }
    auto target = trim(piece.substr(0, eq));
    // An empty level, as in "zarnholt=", matches no name and is refused.
    auto level = parse_level(trim(piece.substr(eq + 1)));
    if (!valid_target(target) || !level) return std::nullopt;
    filter.directives_.push_back({std::string(target), *level});
  }
  return filter;
}

// Dereferenced without a check: an edit to kDefaultDirectives must keep it valid.
LevelFilter LevelFilter::default_filter() { return *parse(kDefaultDirectives); }

LevelFilter LevelFilter::from_variable(std::optional<std::string_view> value) {
  // The variable must be text before it is read as directives.
  if (!value || !text::is_valid_utf8(*value)) return default_filter();
  // Empty text succeeds with no directives, so a variable set to "" keeps errors only and not the
  // default.
  if (auto parsed = parse(*value)) return std::move(*parsed);
  return default_filter();
}

LevelFilter LevelFilter::from_environment() {
  // getenv needs a NUL-terminated name, which a string_view does not promise, hence the temporary
  // string.
  const char* value = std::getenv(std::string(kFilterVariable).c_str());
  if (!value) return from_variable(std::nullopt);
  return from_variable(std::string_view(value));
}

bool LevelFilter::enabled(Level level, std::string_view target) const {
  // Later directives of equal specificity override earlier ones.
  const Directive* best = nullptr;
  for (const auto& d : directives_) {
    if (!target.starts_with(d.target)) continue;
    // With "info,zarnholt=debug", the target "zarnholt::pty" matches both; length 8 beats 0, so
    // debug applies. For "GLib" only the bare info matches.
    if (!best || d.target.size() >= best->target.size()) best = &d;
  }
  Verbosity max = best ? best->max : kUnmatchedVerbosity;
  // Holds only while Level values grow with verbosity and stay above the 0 of "off".
  return static_cast<int>(level) <= max;
}

}  // namespace zarn::log
