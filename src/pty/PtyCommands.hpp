// The terminal session commands as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup pty_commands();

}  // namespace zarn
