// The agent bridge commands as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup agent_commands();

}  // namespace zarn
