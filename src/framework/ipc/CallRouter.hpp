// Where one call goes. "plugin:<plugin>|<command>" names a framework plugin
// command: it runs only when the app's capability grants it, and only if this
// framework has built it. Every other name is one of the program's own
// commands and goes to the invoke handler. Whatever happens, the call is
// answered: a refusal, "Command {} not found", the command's own answer, or
// the resolver's rejection when a command drops it.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Invoke.hpp"
#include "framework/dispatch/CommandCall.hpp"

namespace zarn::framework {

struct PluginName {
  std::string_view plugin;   // "window"
  std::string_view command;  // "minimize"
};

// "plugin:window|minimize" -> {"window", "minimize"}; none for other names.
std::optional<PluginName> split_plugin_command(std::string_view name);

struct PluginCall {
  Invoke& invoke;     // command holds the bare name, so argument errors name it
  CommandCall args;   // the argument readers
  std::string_view page;  // token of the calling page
};

// Answers now (a Reply) or keeps invoke.resolver and answers later (none).
using PluginRun = std::function<std::optional<Reply>(PluginCall&)>;
using InvokeHandler = std::function<bool(Invoke&)>;
using GrantCheck = std::function<bool(std::string_view ipc_command)>;

std::string not_allowed_text(std::string_view command);
std::string not_found_text(std::string_view command);

class CallRouter {
 public:
  CallRouter(GrantCheck is_granted, InvokeHandler invoke_handler);

  // Adds a built plugin command under its full IPC name.
  void add_plugin_command(std::string full_name, PluginRun run);
  bool has_plugin_command(std::string_view full_name) const;
  // Every built plugin command's full IPC name, sorted.
  std::vector<std::string> plugin_command_names() const;

  // Routes the call and makes sure it is answered. Never throws.
  void route(Invoke& invoke, std::string_view page) const;

 private:
  void run_plugin(const PluginRun& run, Invoke& invoke, PluginName name, std::string_view page) const;

  GrantCheck is_granted_;
  InvokeHandler invoke_handler_;
  std::map<std::string, PluginRun, std::less<>> plugin_commands_;
};

}  // namespace zarn::framework
