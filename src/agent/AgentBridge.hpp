// The agent bridge record: the interface's workspaces and each pane's agent
// permission mode as last pushed by the page, and the bridge's bind address
// and client count. No bridge server runs, so the count stays 0 and nothing
// reads the snapshot; the record only mirrors.
#pragma once
#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Json.hpp"

namespace zarn::agent {

enum class AgentMode : std::uint8_t { Off, Ask, Auto };

std::string_view mode_text(AgentMode mode);
std::optional<AgentMode> parse_mode(std::string_view text);

struct BlockSnapshot {
  std::string id;
  std::string kind;
  std::string title;
  std::optional<std::string> shell;
  std::optional<std::string> distro;
  std::optional<std::string> url;
  std::optional<std::string> pty_id;
  AgentMode mode = AgentMode::Ask;
  std::optional<std::string> workspace_id;
};

struct WorkspaceSnapshot {
  std::string id;
  std::string name;
  bool active = false;
  std::vector<BlockSnapshot> blocks;
  json layout;  // the page's layout tree; null when absent
};

// Reads the `workspaces` argument. The error is the reader's text for the
// first bad member ("missing field `kind`", "invalid type: ...",
// "invalid value: ...").
std::expected<std::vector<WorkspaceSnapshot>, std::string> read_workspaces(const json& value);

inline constexpr std::string_view kBridgeBind = "127.0.0.1:7777";

class AgentBridge {
 public:
  struct Status {
    std::string bind;
    std::uint32_t clients;
  };

  Status status() const;
  // Records every block's mode (a later duplicate id wins), then replaces
  // the workspaces.
  void sync(std::vector<WorkspaceSnapshot> workspaces);

  std::vector<WorkspaceSnapshot> workspaces() const;
  std::map<std::string, AgentMode> modes() const;

 private:
  mutable std::mutex mutex_;
  std::vector<WorkspaceSnapshot> workspaces_;
  std::map<std::string, AgentMode> modes_;
  std::uint32_t clients_ = 0;
};

}  // namespace zarn::agent
