/*
 * Plain substring search over the pattern table.
 */
#include "harness/HarnessPatterns.hpp"

namespace zarn::harness {

std::optional<std::string_view> match_harness(std::string_view line) {
  // Empty places must be skipped: find("") succeeds on any line, so the first row would always
  // match.
  for (const auto& pattern : HARNESS_PATTERNS)
    for (auto word : pattern.words)
      if (!word.empty() && line.find(word) != std::string_view::npos) return pattern.id;
  return std::nullopt;
}

}  // namespace zarn::harness
