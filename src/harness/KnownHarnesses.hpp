// The agent CLIs the interface can offer, and what `list_harnesses` reports
// about each one.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::harness {

inline constexpr std::array<std::string_view, 8> KNOWN_HARNESSES = {
    "claude", "codex", "grok", "gemini", "aider", "kimi", "qwen", "opencode",
};

struct HarnessInfo {
  std::string id;
  bool windows = false;  // a program of that name is on this machine's PATH
  bool wsl = false;      // the WSL probe found it
  bool authed = false;   // its credential file is a non-empty regular file
};

// The agent's credential file relative to the home folder, for the agents
// that keep one there.
std::optional<std::string_view> credential_file(std::string_view id);

}  // namespace zarn::harness
