/*
 * Turns the page's JSON into typed snapshots and keeps the latest set, with a map of modes by
 * block id, under one mutex. The readers descend from list to workspace to block and throw
 * FieldError at the first bad member; read_workspaces turns that into an error text, so no partial
 * list gets out. A list that was read whole is then handed to sync, and the getters return copies
 * taken under the lock.
 */
#include "agent/AgentBridge.hpp"

#include "framework/dispatch/RecordFields.hpp"

namespace zarn::agent {

std::string_view mode_text(AgentMode mode) {
  switch (mode) {
    case AgentMode::Off: return "off";
    case AgentMode::Auto: return "auto";
    // Ask leaves the switch for the shared return, so a value outside the enum also reads as
    // "ask".
    case AgentMode::Ask: break;
  }
  return "ask";
}

std::optional<AgentMode> parse_mode(std::string_view text) {
  if (text == "off") return AgentMode::Off;
  if (text == "ask") return AgentMode::Ask;
  if (text == "auto") return AgentMode::Auto;
  return std::nullopt;
}

namespace {

constexpr std::string_view kModeChoices = "one of `off`, `ask`, `auto`";

// A missing or null mode means Ask, but a wrong type or an unknown word is an error: "Auto" is
// refused because parse_mode is case-sensitive.
AgentMode read_mode(const json& object) {
  const json* v = record_field(object, "mode");
  if (!v || v->is_null()) return AgentMode::Ask;
  if (!v->is_string()) throw_wrong_type(*v, kModeChoices);
  auto mode = parse_mode(v->get<std::string>());
  if (!mode) throw FieldError{wrong_value_text(*v, kModeChoices)};
  return *mode;
}

BlockSnapshot read_block(const json& v) {
  if (!v.is_object()) throw_wrong_type(v, "a map");
  BlockSnapshot b;
  b.id = required_text_field(v, "id");
  b.kind = required_text_field(v, "kind");
  b.title = required_text_field(v, "title");
  b.shell = optional_text_field(v, "shell");
  b.distro = optional_text_field(v, "distro");
  b.url = optional_text_field(v, "url");
  b.pty_id = optional_text_field(v, "pty_id");
  b.mode = read_mode(v);
  b.workspace_id = optional_text_field(v, "workspace_id");
  return b;
}

WorkspaceSnapshot read_workspace(const json& v) {
  if (!v.is_object()) throw_wrong_type(v, "a map");
  WorkspaceSnapshot ws;
  ws.id = required_text_field(v, "id");
  ws.name = required_text_field(v, "name");
  ws.active = required_bool_field(v, "active");
  for (const auto& block : required_list_field(v, "blocks")) ws.blocks.push_back(read_block(block));
  // The layout is kept as it came, with its shape unchecked.
  if (const json* layout = record_field(v, "layout")) ws.layout = *layout;
  return ws;
}

}  // namespace

std::expected<std::vector<WorkspaceSnapshot>, std::string> read_workspaces(const json& value) {
  try {
    if (!value.is_array()) throw_wrong_type(value, "a sequence");
    std::vector<WorkspaceSnapshot> out;
    out.reserve(value.size());
    for (const auto& ws : value) out.push_back(read_workspace(ws));
    return out;
  } catch (const FieldError& e) {
    return std::unexpected(e.text);
  }
}

AgentBridge::Status AgentBridge::status() const {
  std::lock_guard lock(mutex_);
  return {std::string(kBridgeBind), clients_};
}

void AgentBridge::sync(std::vector<WorkspaceSnapshot> workspaces) {
  std::vector<WorkspaceSnapshot> old;
  {
    std::lock_guard lock(mutex_);
    // Runs before the move below, which empties `workspaces`. Entries are only added or
    // overwritten, so a block missing from the new list keeps its last mode.
    for (const auto& ws : workspaces)
      for (const auto& block : ws.blocks) modes_[block.id] = block.mode;
    old = std::exchange(workspaces_, std::move(workspaces));
  }
  // The old snapshot is released outside the lock.
}

std::vector<WorkspaceSnapshot> AgentBridge::workspaces() const {
  std::lock_guard lock(mutex_);
  return workspaces_;
}

std::map<std::string, AgentMode> AgentBridge::modes() const {
  std::lock_guard lock(mutex_);
  return modes_;
}

}  // namespace zarn::agent
