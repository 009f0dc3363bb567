// The program's own commands: every group linked into the executable.
#pragma once
#include "framework/dispatch/Dispatch.hpp"

namespace zarn {

const CommandTable& program_commands();

// The invoke handler the application registers.
inline bool dispatch_command(Invoke& invoke) { return program_commands().dispatch(invoke); }

}  // namespace zarn
