// The options the program answers by itself, before any window, display or
// running instance is touched: --version, --help, and an unknown option.
// Every other command line (none, a "zarn:" link) starts the program as
// before.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

struct CommandLineAnswer {
  int status = 0;
  std::string out;  // for stdout
  std::string err;  // for stderr
};

// `args` without the program path. `automation_switch` is the test-mode
// build's own switch, which is left for the framework (empty elsewhere).
// None: the program starts.
std::optional<CommandLineAnswer> answer_command_line(const std::vector<std::string>& args, std::string_view version,
                                                     std::string_view automation_switch);

}  // namespace zarn
