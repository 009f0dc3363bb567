// The command line of this launch. run() takes no arguments, so the
// framework reads the process's own argument list; the test-mode build's
// "--automation" switch is the framework's and is taken out before the
// program's rules (the deep-link rule) see the list.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zarn::framework {

inline constexpr std::string_view kAutomationSwitch = "--automation";

// The arguments of this process, program path first (from /proc/self/cmdline).
std::vector<std::string> own_arguments();

struct LaunchArgs {
  std::vector<std::string> argv;  // without the framework's switch
  bool automation = false;        // the switch was given
};

// Separates the automation switch from the program's arguments. Only a
// build that allows automation passes `honour_automation`; elsewhere the
// switch is an ordinary argument and means nothing.
LaunchArgs split_launch_args(std::vector<std::string> argv, bool honour_automation);

}  // namespace zarn::framework
