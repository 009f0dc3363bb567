/*
 * Turns a directive text from the environment into a filter and answers whether an event passes
 * it. from_environment fetches the variable, from_variable checks that it is UTF-8 and lets parse
 * split it, and either failure leads to default_filter. The directives stay in the order written,
 * because enabled lets the later of two equal targets win.
 */
#include "lib/log/LevelFilter.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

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

// Accepts the level names in any letter case. "off" becomes 0, and any other word, numbers
// included, gives nullopt.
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

// Refuses characters that cannot be part of a plain target, such as inner blanks and brackets, so
// a directive using them fails the whole parse.
bool valid_target(std::string_view target) {
  if (target.empty()) return false;
  return std::none_of(target.begin(), target.end(), [](unsigned char c) {
    return std::isspace(c) || c == '=' || c == '[' || c == ']' || c == '{' || c == '}';
  });
}

// Strict UTF-8 check: the variable must be text before it is read as directives.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    std::uint32_t code;
    if (c < 0x80) { ++i; continue; }
    // C0 and C1 could only start overlong two-byte forms, so the range begins at C2 and the value
    // check below needs no two-byte case.
    if (c >= 0xC2 && c <= 0xDF) { extra = 1; code = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { extra = 2; code = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { extra = 3; code = c & 0x07; }
    else return false;
    // i + extra is the index of the last byte: a three-byte sequence at 5 needs index 7, so a size
    // of at least 8.
    if (i + extra >= s.size()) return false;  // truncated sequence
    for (std::size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      code = (code << 6) | (cc & 0x3F);
    }
    // The decoded value exposes forms the byte pattern allows: E0 80 80 decodes to 0, below 0x800,
    // and is refused as overlong. Surrogates and values above U+10FFFF fail too.
    if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
      return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::optional<LevelFilter> LevelFilter::parse(std::string_view text) {
  LevelFilter filter;
  std::size_t start = 0;
  // With "<=" an empty text still gets one round, whose empty piece is skipped; after the last
  // piece start is size + 1 and the loop ends.
  while (start <= text.size()) {
    auto comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    auto piece = trim(text.substr(start, comma - start));
    start = comma + 1;
    if (piece.empty()) continue;
    auto eq = piece.find('=');
    if (eq == std::string_view::npos) {
      auto level = parse_level(piece);
      // A piece without "=" has to be a level; a lone target name makes the whole text invalid.
      if (!level) return std::nullopt;
      filter.directives_.push_back({"", *level});
      continue;
    }
    auto target = trim(piece.substr(0, eq));
    // Only the first "=" splits, so "a=b=info" leaves "b=info" as the level and is refused.
    auto level = parse_level(trim(piece.substr(eq + 1)));
    if (!valid_target(target) || !level) return std::nullopt;
    filter.directives_.push_back({std::string(target), *level});
  }
  return filter;
}

// The result is dereferenced unchecked, so kDefaultDirectives must stay parseable.
LevelFilter LevelFilter::default_filter() { return *parse(kDefaultDirectives); }

LevelFilter LevelFilter::from_variable(std::optional<std::string_view> value) {
  if (!value || !valid_utf8(*value)) return default_filter();
  // An empty value parses to a filter without directives, which is a result and does not bring the
  // default back.
  if (auto parsed = parse(*value)) return std::move(*parsed);
  return default_filter();
}

LevelFilter LevelFilter::from_environment() {
  const char* value = std::getenv(std::string(kFilterVariable).c_str());
  if (!value) return from_variable(std::nullopt);
  return from_variable(std::string_view(value));
}

bool LevelFilter::enabled(Level level, std::string_view target) const {
  // Later directives of equal specificity override earlier ones.
  const Directive* best = nullptr;
  for (const auto& d : directives_) {
    if (!target.starts_with(d.target)) continue;
    // A bare level has an empty target, which is a prefix of every target but loses to any longer
    // match. ">=" lets the later of two equal lengths win.
    if (!best || d.target.size() >= best->target.size()) best = &d;
  }
  Verbosity max = best ? best->max : kUnmatchedVerbosity;
  // Relies on Level values that start above 0 and rise with verbosity, so that 0 blocks every
  // level.
  return static_cast<int>(level) <= max;
}

}  // namespace zarn::log
