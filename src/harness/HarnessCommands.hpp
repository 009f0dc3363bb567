// The commands that find the installed coding agents as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup harness_commands();

}  // namespace zarn
