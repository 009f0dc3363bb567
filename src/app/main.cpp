// The program's entry: --version and --help are answered here, with no
// display; everything else happens in run(), once the web engine's
// renderer is chosen for the machine.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.hpp"
#include "app/Run.hpp"
#include "app/WebRenderer.hpp"
#include "config/AppContext.hpp"
#include "framework/ipc/LaunchArgs.hpp"

#ifdef ZARN_AUTOMATION
constexpr std::string_view kAutomationSwitch = zarn::framework::kAutomationSwitch;
#else
constexpr std::string_view kAutomationSwitch = {};
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (auto answer = zarn::answer_command_line(args, zarn::config::build_app_context().version, kAutomationSwitch)) {
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    return answer->status;
  }
  zarn::choose_web_renderer();
  zarn::run();
}
