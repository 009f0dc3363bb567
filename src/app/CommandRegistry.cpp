// The one list of command groups. Each subsystem exports its group from its
// own commands file; add its declaration and its line here when it is built.
#include "app/CommandRegistry.hpp"

namespace zarn {

// One declaration per group, e.g. CommandGroup pty_commands();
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
      // pty_commands(),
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
