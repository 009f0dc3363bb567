/*
 * Probes a fixed sequence of places for a debug adapter and describes the first hit as a record of
 * how to start it and where it came from. A probe that misses returns nothing, which hands control
 * to the next one. The probes take the environment and the folders from the inputs they are given,
 * and those inputs can be filled from the running process. A command chosen by the user is taken
 * as written, without a look at the disk.
 */
#include "debugger/AdapterDiscovery.hpp"

#include <cstdlib>

#include "framework/core/AppPaths.hpp"
#include "base/process/Environment.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::debugger {
namespace {

namespace fs = std::filesystem;

// CodeLLDB's folder inside VS Code's extensions: publisher.name and a hyphen.
constexpr std::string_view kVsCodeFolderPrefix = "vadimcn.vscode-lldb-";

const fs::path kShippedAdapter = fs::path("externalbin") / "codelldb" / "adapter" / "codelldb";

std::string path_text(const fs::path& path) { return text::decode_lossy_utf8(path.native()); }

// The error_code form keeps a failed lookup from throwing out of the discovery.
bool entry_exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);  // links followed; any kind of entry
}

AdapterInfo codelldb(const fs::path& command, std::string source) {
  return {"codelldb", path_text(command), {"--port", "0"}, "tcp", std::move(source)};
}

std::optional<AdapterInfo> shipped(const DiscoveryInputs& in) {
  // Listed by preference; an unset folder adds no candidate. An executable folder of /p/build
  // gives lookups below /p/build and then below /p.
  std::vector<fs::path> candidates;
  if (in.resource_dir) candidates.push_back(*in.resource_dir / kShippedAdapter);
  if (in.executable_dir) {
    candidates.push_back(*in.executable_dir / kShippedAdapter);
    // A build folder sits inside the project folder, which holds the
    // developer's copy.
    candidates.push_back(in.executable_dir->parent_path() / kShippedAdapter);
  }
  for (const auto& candidate : candidates)
    if (entry_exists(candidate)) return codelldb(candidate, "bundled");
  return std::nullopt;
}

std::optional<AdapterInfo> users_choice(const DiscoveryInputs& in) {
  auto value = in.env("ZARN_DAP_ADAPTER");
  // A value that is not UTF-8 is passed over, not repaired, since replacement characters would
  // make it name a different file.
  if (!value || !text::is_valid_utf8(*value)) return std::nullopt;
  // A view into `value`, copied only when the record is built. A blank value counts as unset, so
  // the search goes on.
  auto command = text::trim_white(*value);
  if (command.empty()) return std::nullopt;
  auto transport = in.env("ZARN_DAP_TRANSPORT");
  // Only the exact text "tcp" selects TCP; anything else, or no value, means stdio without
  // arguments.
  if (transport && *transport == "tcp") return AdapterInfo{"custom", std::string(command), {"--port", "0"}, "tcp", "ZARN_DAP_ADAPTER"};
  return AdapterInfo{"custom", std::string(command), {}, "stdio", "ZARN_DAP_ADAPTER"};
}

std::optional<fs::path> on_search_path(const DiscoveryInputs& in, std::string_view name) {
  auto path = in.env("PATH");
  if (!path) return std::nullopt;
  return process::find_program(name, *path);
}

std::optional<AdapterInfo> in_vscode(const DiscoveryInputs& in) {
  // An empty home would make the search relative to the current folder.
  auto home = in.env("USERPROFILE");
  if (!home || home->empty()) home = in.env("HOME");
  if (!home || home->empty()) return std::nullopt;

  std::error_code error;
  fs::directory_iterator entries(fs::path(*home) / ".vscode" / "extensions", error);
  if (error) return std::nullopt;
  std::optional<std::string> best_name;
  fs::path best;
  // `increment` reports a failure through `error` where ++ would throw; a failure ends the loop
  // but keeps the best folder found so far.
  for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    auto name = it->path().filename().native();
    if (!name.starts_with(kVsCodeFolderPrefix)) continue;
    auto candidate = it->path() / "adapter" / "codelldb";
    // Tested before the names are compared, so a folder without the binary cannot displace one
    // that has it.
    if (!entry_exists(candidate)) continue;
    // Directory order is unspecified, so the greatest name in byte order wins, whichever comes
    // first: a name ending in "1.10.1" beats one ending in "1.10.0".
    if (!best_name || name > *best_name) {
      best_name = name;
      best = candidate;
    }
  }
  if (!best_name) return std::nullopt;
  return codelldb(best, "VS Code extension");
}

}  // namespace

ordered_json to_json(const AdapterInfo& info) {
  ordered_json record;
  record["kind"] = info.kind;
  record["command"] = info.command;
  record["args"] = info.args;
  record["transport"] = info.transport;
  record["source"] = info.source;
  return record;
}

DiscoveryInputs process_discovery_inputs(const std::optional<std::filesystem::path>& resource_dir) {
  DiscoveryInputs inputs;
  inputs.resource_dir = resource_dir;
  auto exe = executable_path();
  // With no known executable the folder stays unset; an empty path would turn the shipped lookup
  // into one relative to the current folder.
  if (!exe.empty()) inputs.executable_dir = exe.parent_path();
  inputs.env = [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminating NUL, which a string_view does not promise, hence the temporary
    // string.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
  return inputs;
}

std::optional<AdapterInfo> find_adapter(const DiscoveryInputs& in) {
  if (auto found = shipped(in)) return found;
  if (auto found = users_choice(in)) return found;
  // Debian installs LLVM's adapter only under its versioned name.
  for (const char* name : {"lldb-dap", "lldb-dap-19"})
    if (auto found = on_search_path(in, name)) return AdapterInfo{"lldb-dap", path_text(*found), {}, "stdio", "PATH"};
  if (auto found = on_search_path(in, "codelldb")) return codelldb(*found, "PATH");
  return in_vscode(in);
}

}  // namespace zarn::debugger
