// The commands that run agent CLIs outside any terminal: installing one with
// npm (the settings screen) and a headless run of Claude Code or Codex. Both
// wait for a child with no time-out, so they run on the blocking pool.
#include "harness/AgentRunCommands.hpp"
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "harness/HarnessInstall.hpp"
#include "harness/HeadlessRun.hpp"
#include "framework/dispatch/CommandSpec.hpp"
#include "base/process/Environment.hpp"

namespace zarn {
namespace {

std::string search_path() {
  const char* path = std::getenv("PATH");
  return path ? std::string(path) : std::string(process::kDefaultSearchPath);
}

std::filesystem::path temp_folder() {
  std::error_code ec;
  auto folder = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : folder;
}

Reply install_harness(CommandCall& call) {
  auto id = call.text("id");
  try {
    auto outcome = harness::install_harness(id, search_path());
    if (!outcome) return std::unexpected(outcome.error());
    return *outcome;
  } catch (const std::exception& e) {
    return std::unexpected(std::string("install task panicked: ") + e.what());
  }
}

Reply zarn_cli(CommandCall& call) {
  harness::CliRequest request;
  request.backend = call.text("backend");
  request.prompt = call.text("prompt");
  request.session = call.optional_text("session");
  request.mcp = call.boolean("mcp");
  try {
    auto result = harness::run_cli(request, search_path(), temp_folder());
    if (!result) return std::unexpected(result.error());
    return ordered_json{{"text", result->text},
                        {"session", result->session ? ordered_json(*result->session) : ordered_json(nullptr)}};
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

const CommandSpec kAgentRunCommands[] = {
    {"install_harness", CommandMode::AsyncBlocking, install_harness},
    {"zarn_cli", CommandMode::AsyncBlocking, zarn_cli},
};

}  // namespace

CommandGroup agent_run_commands() { return kAgentRunCommands; }

}  // namespace zarn
