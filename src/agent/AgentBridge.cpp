#include "agent/AgentBridge.hpp"

#include <fmt/format.h>

#include "framework/dispatch/CommandCall.hpp"

namespace zarn::agent {

std::string_view mode_text(AgentMode mode) {
  switch (mode) {
    case AgentMode::Off: return "off";
    case AgentMode::Auto: return "auto";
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

// The first bad member ends the read; its text is thrown as the failure.
struct ReadError {
  std::string text;
};

[[noreturn]] void missing(std::string_view member) { throw ReadError{fmt::format("missing field `{}`", member)}; }
[[noreturn]] void wrong_type(const json& v, std::string_view expected) {
  throw ReadError{fmt::format("invalid type: {}, expected {}", describe_json(v), expected)};
}

const json* member(const json& object, std::string_view name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::string required_text(const json& object, std::string_view name) {
  const json* v = member(object, name);
  if (!v) missing(name);
  if (!v->is_string()) wrong_type(*v, "a string");
  return v->get<std::string>();
}

std::optional<std::string> optional_text(const json& object, std::string_view name) {
  const json* v = member(object, name);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) wrong_type(*v, "a string");
  return v->get<std::string>();
}

const json& required_list(const json& object, std::string_view name) {
  const json* v = member(object, name);
  if (!v) missing(name);
  if (!v->is_array()) wrong_type(*v, "a sequence");
  return *v;
}

AgentMode read_mode(const json& object) {
  const json* v = member(object, "mode");
  if (!v || v->is_null()) return AgentMode::Ask;
  if (!v->is_string()) wrong_type(*v, kModeChoices);
  auto mode = parse_mode(v->get<std::string>());
  if (!mode) throw ReadError{fmt::format("invalid value: {}, expected {}", describe_json(*v), kModeChoices)};
  return *mode;
}

BlockSnapshot read_block(const json& v) {
  if (!v.is_object()) wrong_type(v, "a map");
  BlockSnapshot b;
  b.id = required_text(v, "id");
  b.kind = required_text(v, "kind");
  b.title = required_text(v, "title");
  b.shell = optional_text(v, "shell");
  b.distro = optional_text(v, "distro");
  b.url = optional_text(v, "url");
  b.pty_id = optional_text(v, "pty_id");
  b.mode = read_mode(v);
  b.workspace_id = optional_text(v, "workspace_id");
  return b;
}

WorkspaceSnapshot read_workspace(const json& v) {
  if (!v.is_object()) wrong_type(v, "a map");
  WorkspaceSnapshot ws;
  ws.id = required_text(v, "id");
  ws.name = required_text(v, "name");
  const json* active = member(v, "active");
  if (!active) missing("active");
  if (!active->is_boolean()) wrong_type(*active, "a boolean");
  ws.active = active->get<bool>();
  for (const auto& block : required_list(v, "blocks")) ws.blocks.push_back(read_block(block));
  if (const json* layout = member(v, "layout")) ws.layout = *layout;
  return ws;
}

}  // namespace

std::expected<std::vector<WorkspaceSnapshot>, std::string> read_workspaces(const json& value) {
  try {
    if (!value.is_array()) wrong_type(value, "a sequence");
    std::vector<WorkspaceSnapshot> out;
    out.reserve(value.size());
    for (const auto& ws : value) out.push_back(read_workspace(ws));
    return out;
  } catch (const ReadError& e) {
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
