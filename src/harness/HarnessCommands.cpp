// The agent CLI commands. Both run on the blocking pool: the listing starts
// a child and looks at files, the detection may walk /proc.
#include "harness/HarnessCommands.hpp"
#include "harness/HarnessDetection.hpp"
#include "harness/HarnessList.hpp"
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {
namespace {

ordered_json info_json(const harness::HarnessInfo& info) {
  return ordered_json{{"id", info.id}, {"windows", info.windows}, {"wsl", info.wsl}, {"authed", info.authed}};
}

Reply list_harnesses(CommandCall&) {
  ordered_json infos = ordered_json::array();
  try {
    for (const auto& info : harness::list_harnesses(harness::HarnessSurroundings::current()))
      infos.push_back(info_json(info));
  } catch (const std::exception&) {
    return ordered_json::array();  // the listing never fails; nothing found instead
  }
  return infos;
}

Reply detect_harness(CommandCall& call) {
  auto id = call.text("id");
  auto terminals = pty::sessions_argument(call, "state");
  auto cache = call.state<harness::ProcessSnapshotCache>("cache");
  auto found = harness::detect_harness(*terminals, *cache, id);
  if (!found) return nullptr;
  return *found;
}

const CommandSpec kHarnessCommands[] = {
    {"detect_harness", CommandMode::AsyncBlocking, detect_harness},
    {"list_harnesses", CommandMode::AsyncBlocking, list_harnesses},
};

}  // namespace

CommandGroup harness_commands() { return kHarnessCommands; }

}  // namespace zarn
