/*
 * Decides whether the arguments can be answered at once, with an exit status, output text and
 * error text, or whether the start should go on (nullopt). It prints nothing itself.
 */
#include "app/CommandLine.hpp"

namespace zarn {

namespace {

constexpr int kUsageStatus = 2;

std::string usage() {
  return "Usage: zarn [zarn:LINK]\n"
         "\n"
         "Starts Zarn, or brings the running window to the front. A zarn: link\n"
         "(such as the sign-in callback) is handed to the running window.\n"
         "\n"
         "  --version  print the version and exit\n"
         "  --help     print this help and exit\n";
}

}  // namespace

std::optional<CommandLineAnswer> answer_command_line(const std::vector<std::string>& args, std::string_view version,
                                                     std::string_view automation_switch) {
  // A full pass of its own, so `--bogus --help` still shows the help with status 0.
  for (const auto& arg : args) {
    if (arg == "--version") return CommandLineAnswer{0, "zarn " + std::string(version) + "\n", {}};
    if (arg == "--help") return CommandLineAnswer{0, usage(), {}};
  }
  for (const auto& arg : args) {
    // Links, empty arguments and a lone "-" pass through as non-options.
    if (arg.size() < 2 || arg[0] != '-') continue;
    if (!automation_switch.empty() && arg == automation_switch) continue;
    return CommandLineAnswer{kUsageStatus, {}, "zarn: unknown option '" + arg + "' (try zarn --help)\n"};
  }
  return std::nullopt;
}

}  // namespace zarn
