// The screen capture commands as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup screenshot_commands();

}  // namespace zarn
