// The four commands of the debug adapter bridge. dap_find_adapter, dap_send
// and dap_stop run on the main thread and never block it (a send is bounded
// by its write time limit); dap_start waits for the adapter, so it runs on
// the blocking pool.
#include "debugger/DebuggerCommands.hpp"
#include "debugger/AdapterDiscovery.hpp"
#include "debugger/DebugSessions.hpp"
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {
namespace {

using debugger::DebuggerError;
using debugger::DebugSessions;

Reply failed(const DebuggerError& error) { return std::unexpected(error.message()); }

Reply find_adapter(CommandCall& call) {
  auto found = debugger::find_adapter(debugger::process_discovery_inputs(call.app().paths().resource_dir));
  if (!found) return nullptr;
  return debugger::to_json(*found);
}

Reply start(CommandCall& call) {
  debugger::StartRequest request;
  request.command = call.text("command");
  request.args = call.text_list("args");
  request.cwd = call.optional_path("cwd");
  request.transport = call.optional_text("transport");
  auto debug_sessions = call.state<DebugSessions>("state");
  try {
    auto id = debug_sessions->start(call.app(), request);
    if (!id) return failed(id.error());
    return *id;
  } catch (const std::exception& error) {
    return failed(DebuggerError::spawn(std::string("start task failed: ") + error.what()));
  }
}

Reply send(CommandCall& call) {
  auto id = call.text("id");
  auto message = call.value("message");
  auto debug_sessions = call.state<DebugSessions>("state");
  if (auto sent = debug_sessions->send(id, message); !sent) return failed(sent.error());
  return nullptr;
}

Reply stop(CommandCall& call) {
  auto id = call.text("id");
  auto debug_sessions = call.state<DebugSessions>("state");
  if (auto stopped = debug_sessions->stop(id); !stopped) return failed(stopped.error());
  return nullptr;
}

const CommandSpec kDebuggerCommands[] = {
    {"dap_find_adapter", CommandMode::Sync, find_adapter},
    {"dap_start", CommandMode::AsyncBlocking, start},
    {"dap_send", CommandMode::Sync, send},
    {"dap_stop", CommandMode::Sync, stop},
};

}  // namespace

CommandGroup debugger_commands() { return kDebuggerCommands; }

}  // namespace zarn
