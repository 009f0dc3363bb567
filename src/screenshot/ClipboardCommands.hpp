// The clipboard commands as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup clipboard_commands();

}  // namespace zarn
