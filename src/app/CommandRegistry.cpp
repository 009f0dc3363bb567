// The one list of command groups. Each subsystem exports its group from its
// own <Subsystem>Commands.hpp; a new group adds its include and its line here (and
// tests/app/CommandNamesTest.cpp checks the names against the contract).
#include "app/CommandRegistry.hpp"

#include "agent/AgentCommands.hpp"
#include "analytics/AnalyticsCommands.hpp"
#include "auth/AuthCommands.hpp"
#include "debugger/DebuggerCommands.hpp"
#include "diagnostics/DiagnosticsCommands.hpp"
#include "editor/EditorCommands.hpp"
#include "extensions/ExtensionCommands.hpp"
#include "git/GitCommands.hpp"
#include "harness/AgentRunCommands.hpp"
#include "harness/HarnessCommands.hpp"
#include "pty/PtyCommands.hpp"
#include "screenshot/ClipboardCommands.hpp"
#include "screenshot/ScreenshotCommands.hpp"
#include "secrets/SecretCommands.hpp"
#include "shell/ShellCommands.hpp"
#include "webview/WebviewCommands.hpp"
#include "app/StoreCopyCommands.hpp"

namespace zarn {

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
      store_copy_commands(),
  });
  return table;
}

}  // namespace zarn
