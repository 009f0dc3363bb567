// The debug adapter commands as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup debugger_commands();

}  // namespace zarn
