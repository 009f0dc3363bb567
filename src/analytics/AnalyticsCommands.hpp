// The usage-event commands as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup analytics_commands();

}  // namespace zarn
