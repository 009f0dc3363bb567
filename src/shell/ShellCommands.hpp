#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {
CommandGroup shell_commands();
}
