// One non-interactive run of the Claude Code CLI or the Codex CLI: the prompt
// on standard input, the answer text and the conversation's session id back.
// For Claude Code it can pass a temporary MCP configuration that points the
// agent at a local MCP endpoint; that file is private to the user, made new
// for the run and removed after it, whatever happened.
#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::harness {

struct CliRequest {
  std::string backend;  // "claude-code" or "codex"
  std::string prompt;
  std::optional<std::string> session;
  bool mcp = false;
};

struct CliResult {
  std::string text;
  std::optional<std::string> session;
};

// The whole content of the MCP configuration file.
inline constexpr std::string_view kMcpConfig =
    R"({"mcpServers":{"zarnholt":{"type":"http","url":"http://127.0.0.1:7778/mcp"}}})";

// Runs the backend's program found on `search_path`; the MCP file goes in
// `temp_folder`.
std::expected<CliResult, std::string> run_cli(const CliRequest& request, std::string_view search_path,
                                              const std::filesystem::path& temp_folder);

}  // namespace zarn::harness
