// The code pane's file commands as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup editor_commands();

}  // namespace zarn
