// A command as a row of a group's descriptor table: its exact name, its mode
// (fixed per command, never decided at run time) and its body.
#pragma once
#include <span>
#include <string_view>

#include "framework/dispatch/CommandCall.hpp"

namespace zarn {

enum class CommandMode {
  Sync,           // runs inside the dispatcher, on the main thread
  Async,          // runs as a task on the runtime's worker threads
  AsyncBlocking,  // runs on the runtime's blocking pool
};

struct CommandSpec {
  std::string_view name;
  CommandMode mode;
  Reply (*run)(CommandCall& call);
};

using CommandGroup = std::span<const CommandSpec>;

}  // namespace zarn
