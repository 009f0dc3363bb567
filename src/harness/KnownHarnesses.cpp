/*
 * Looks up where an agent keeps its credentials.
 */
#include "harness/KnownHarnesses.hpp"

#include <utility>

namespace zarn::harness {

std::optional<std::string_view> credential_file(std::string_view id) {
  // Paths stay relative because the caller appends them to the home folder; an absolute one would
  // replace it. Agents not listed can't be reported as signed in.
  static constexpr std::pair<std::string_view, std::string_view> kFiles[] = {
      {"claude", ".claude/.credentials.json"},
      {"codex", ".codex/auth.json"},
      {"grok", ".grok/auth.json"},
      {"kimi", ".kimi-code/credentials/kimi-code.json"},
  };
  for (const auto& [agent, file] : kFiles)
    if (agent == id) return file;
  return std::nullopt;
}

}  // namespace zarn::harness
