// The headless agent run commands as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup agent_run_commands();

}  // namespace zarn
