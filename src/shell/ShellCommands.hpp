#pragma once
#include "lib/dispatch/CommandSpec.hpp"

namespace zarn {
CommandGroup shell_commands();
}
