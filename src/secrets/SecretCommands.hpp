// The provider key commands as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup secret_commands();

}  // namespace zarn
