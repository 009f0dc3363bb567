// The one list of command groups. Each subsystem exports its group from its
// own commands file; a new group adds its declaration and its line here (and
// tests/app/CommandNamesTest.cpp checks the names against the contract).
#include "app/CommandRegistry.hpp"

namespace zarn {

CommandGroup analytics_commands();
CommandGroup extension_commands();
CommandGroup git_commands();
CommandGroup editor_commands();
CommandGroup pty_commands();
CommandGroup harness_commands();
CommandGroup agent_commands();
CommandGroup agent_run_commands();
CommandGroup diagnostics_commands();
CommandGroup screenshot_commands();
CommandGroup clipboard_commands();
CommandGroup webview_commands();
CommandGroup debugger_commands();
CommandGroup secret_commands();
CommandGroup auth_commands();
CommandGroup shell_commands();

const CommandTable& program_commands() {
  static const CommandTable table({
      analytics_commands(),
      extension_commands(),
      git_commands(),
      editor_commands(),
      pty_commands(),
      harness_commands(),
      agent_commands(),
      agent_run_commands(),
      diagnostics_commands(),
      screenshot_commands(),
      clipboard_commands(),
      webview_commands(),
      debugger_commands(),
      secret_commands(),
      auth_commands(),
      shell_commands(),
  });
  return table;
}

}  // namespace zarn
