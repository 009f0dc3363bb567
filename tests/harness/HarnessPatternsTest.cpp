// Which agent a command line names: rows in table order, words in row order,
// each word anywhere in the line.
#include <gtest/gtest.h>

#include "harness/HarnessPatterns.hpp"

namespace zarn::harness {
namespace {

TEST(HarnessPatterns, TheFirstRowWithAWordInTheLineWins) {
  struct Row {
    const char* line;
    const char* expected;  // null: no agent
  } rows[] = {
      {"node /usr/lib/node_modules/@anthropic-ai/claude-code/cli.js", "claude"},
      {"claude --resume", "claude"},
      {"node /home/u/.npm/openai/codex/bin/codex.js", "codex"},
      {"c:\\tools\\openai\\codex\\codex.exe", "codex"},
      {"codex claude", "claude"},  // claude's row comes first, whatever the word order in the line
      {"grok", "grok"},
      {"agy.exe --x", "antigravity"},
      {"kimi-code", "kimi"},
      {"node qwen", "qwen"},
      {"gemini -p hi", "gemini"},
      {"python3 -m aider", "aider"},
      {"opencode", "opencode"},
      {"goose session", "goose"},
      {"crush", "crush"},
      {"node @sourcegraph/amp", "amp"},
      {"amp", nullptr},  // a bare "amp" is too common a word
      {"c:\\bin\\droid.exe", "droid"},
      {"droid", nullptr},
      {"node @github/copilot", "copilot"},
      {"gh copilot", "copilot"},
      {"bash -l", nullptr},
      {"", nullptr},
      {"Claude", nullptr},  // lines are lower case before they get here
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    auto found = match_harness(row.line);
    if (row.expected) EXPECT_EQ(found, row.expected);
    else EXPECT_EQ(found, std::nullopt) << *found;
  }
}

}  // namespace
}  // namespace zarn::harness
