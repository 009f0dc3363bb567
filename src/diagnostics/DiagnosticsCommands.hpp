// The diagnostics commands as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup diagnostics_commands();

}  // namespace zarn
