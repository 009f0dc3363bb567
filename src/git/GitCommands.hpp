// The git commands and the CMake probe as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup git_commands();

}  // namespace zarn
