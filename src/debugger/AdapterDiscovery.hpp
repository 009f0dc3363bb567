// Which debug adapter the debugger pane should start: the first found of a
// CodeLLDB shipped with the program, the user's ZARN_DAP_ADAPTER, lldb-dap
// (or Debian's lldb-dap-19) or codelldb on the search path, and CodeLLDB inside the user's VS Code
// extensions. The environment and folders are inputs, so the order and
// every rule are testable without touching the process's own.
//
// The two shipped-CodeLLDB candidates beside the resource folder are looked
// up relative to the executable, never to the folder the program was started
// from: a cloned repository could otherwise plant a binary that runs as the
// debugger.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Json.hpp"

namespace zarn::debugger {

struct AdapterInfo {
  std::string kind;       // "codelldb", "lldb-dap" or "custom"
  std::string command;
  std::vector<std::string> args;
  std::string transport;  // "tcp" or "stdio"
  std::string source;     // "bundled", "ZARN_DAP_ADAPTER", "PATH" or "VS Code extension"
};

// The record as the interface receives it.
ordered_json to_json(const AdapterInfo& info);

struct DiscoveryInputs {
  std::optional<std::filesystem::path> resource_dir;
  std::optional<std::filesystem::path> executable_dir;
  // An environment variable's raw bytes, or none when unset.
  std::function<std::optional<std::string>(std::string_view)> env;
};

// The program's own inputs: its resource folder, its executable's folder and
// its environment.
DiscoveryInputs process_discovery_inputs(const std::optional<std::filesystem::path>& resource_dir);

// The first adapter found, or none. Never fails: every failure moves on.
std::optional<AdapterInfo> find_adapter(const DiscoveryInputs& inputs);

}  // namespace zarn::debugger
