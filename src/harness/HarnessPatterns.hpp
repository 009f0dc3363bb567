// The words that name an agent in a process's command line. Rows are tried
// in order and, within a row, words in order; the first word found anywhere
// in the line names the agent.
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace zarn::harness {

struct HarnessPattern {
  std::string_view id;
  std::array<std::string_view, 3> words;  // lower case; unused places are empty
};

// A line with words of two agents names the earlier row. Words with a
// backslash match Windows paths ("\\" is one character).
inline constexpr std::array<HarnessPattern, 14> HARNESS_PATTERNS = {{
    {"claude", {"claude-code", "claude"}},
    {"codex", {"openai/codex", "openai\\codex", "codex"}},
    {"grok", {"grok"}},
    {"antigravity", {"antigravity", "agy.exe"}},
    {"kimi", {"kimi-code", "kimi"}},
    {"qwen", {"qwen"}},
    {"gemini", {"gemini"}},
    {"aider", {"aider"}},
    {"opencode", {"opencode"}},
    {"goose", {"goose"}},
    {"crush", {"crush"}},
    {"amp", {"@sourcegraph/amp", "amp.exe"}},
    {"droid", {"factory-ai", "\\droid.exe"}},
    {"copilot", {"@github/copilot", "copilot"}},
}};

// The id of the first row with a word in `line` (already lower case).
std::optional<std::string_view> match_harness(std::string_view line);

}  // namespace zarn::harness
