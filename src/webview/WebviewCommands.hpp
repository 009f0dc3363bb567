// The browser pane commands as one command group.
#pragma once
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

CommandGroup webview_commands();

}  // namespace zarn
