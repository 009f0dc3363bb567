// The shell's own commands (metrics, media keys, opener) as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup shell_commands();

}  // namespace zarn
