// The extension listing, install and removal commands as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup extension_commands();

}  // namespace zarn
