// The sign-in commands as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup auth_commands();

}  // namespace zarn
