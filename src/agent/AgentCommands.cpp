// The agent bridge commands. Both are synchronous and hold the bridge's lock
// only for the copy or the update.
#include "agent/AgentCommands.hpp"
#include <fmt/format.h>

#include "agent/AgentBridge.hpp"
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {
namespace {

Reply agent_status(CommandCall& call) {
  auto status = call.state<agent::AgentBridge>("state")->status();
  return ordered_json{{"bind", status.bind}, {"clients", status.clients}};
}

Reply agent_sync_state(CommandCall& call) {
  auto bridge = call.state<agent::AgentBridge>("state");
  auto workspaces = agent::read_workspaces(call.value("workspaces"));
  if (!workspaces)
    throw ArgumentError(fmt::format("invalid args `workspaces` for command `{}`: {}", call.command(), workspaces.error()));
  bridge->sync(std::move(*workspaces));
  return nullptr;
}

const CommandSpec kAgentCommands[] = {
    {"agent_status", CommandMode::Sync, agent_status},
    {"agent_sync_state", CommandMode::Sync, agent_sync_state},
};

}  // namespace

CommandGroup agent_commands() { return kAgentCommands; }

}  // namespace zarn
