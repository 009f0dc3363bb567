// The interface's stores' copies kept by the program (StoreCopies.hpp), as
// one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup store_copy_commands();

}  // namespace zarn
