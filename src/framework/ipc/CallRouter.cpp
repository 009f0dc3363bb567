/*
 * Decides who answers a call and turns refusals and exceptions into rejections. A name with the
 * plugin prefix must pass the grant check, then be found in the command table, and then runs
 * through run_plugin; other names go to the invoke handler. The resolver is the one channel for
 * answers on all these paths, whether they answer at once or later.
 */
#include "framework/ipc/CallRouter.hpp"

#include <fmt/format.h>

#include <exception>

#include "framework/core/Log.hpp"
#include "framework/dispatch/Dispatch.hpp"

namespace zarn::framework {

namespace {
constexpr std::string_view kPluginPrefix = "plugin:";
constexpr const char* kLogTarget = "zarn_framework::ipc";
}  // namespace

std::optional<PluginName> split_plugin_command(std::string_view name) {
  if (!name.starts_with(kPluginPrefix)) return std::nullopt;
  auto rest = name.substr(kPluginPrefix.size());
  auto bar = rest.find('|');
  // Without a bar the whole rest counts as the plugin: "plugin:window" gives {"window", ""}. Both
  // views point into `name`, which must outlive them.
  if (bar == std::string_view::npos) return PluginName{rest, {}};
  return PluginName{rest.substr(0, bar), rest.substr(bar + 1)};
}

std::string not_allowed_text(std::string_view command) {
  return fmt::format("{} not allowed. Permissions associated with this command: none", command);
}

std::string not_found_text(std::string_view command) { return fmt::format("Command {} not found", command); }

CallRouter::CallRouter(GrantCheck is_granted, InvokeHandler invoke_handler)
    : is_granted_(std::move(is_granted)), invoke_handler_(std::move(invoke_handler)) {}

void CallRouter::add_plugin_command(std::string full_name, PluginRun run) {
  // Adding a name a second time replaces the earlier command.
  plugin_commands_.insert_or_assign(std::move(full_name), std::move(run));
}

bool CallRouter::has_plugin_command(std::string_view full_name) const {
  return plugin_commands_.find(full_name) != plugin_commands_.end();
}

std::vector<std::string> CallRouter::plugin_command_names() const {
  std::vector<std::string> names;
  for (const auto& [name, run] : plugin_commands_) names.push_back(name);
  return names;
}

void CallRouter::route(Invoke& invoke, std::string_view page) const {
  // Held separately so that the catch blocks can still reject, whatever a handler does to
  // `invoke`.
  auto resolver = invoke.resolver;
  try {
    if (auto name = split_plugin_command(invoke.command)) {
      // Asked before the lookup, so a command that is neither granted nor built reads as not
      // allowed. With no grant check set, plugin commands are all refused.
      if (!is_granted_ || !is_granted_(invoke.command)) {
        resolver->reject(not_allowed_text(invoke.command));
        return;
      }
      auto it = plugin_commands_.find(invoke.command);
      if (it == plugin_commands_.end()) {
        resolver->reject(not_found_text(invoke.command));
        return;
      }
      run_plugin(it->second, invoke, *name, page);
      return;
    }
    // A handler that returns true has taken over answering; false means it does not know the name.
    if (!invoke_handler_ || !invoke_handler_(invoke)) resolver->reject(not_found_text(invoke.command));
  } catch (const std::exception& e) {
    // The dispatcher catches its commands' failures; this only keeps a fault
    // in routing itself from reaching the web engine's callback.
    log::error(kLogTarget, "call {} failed while routing: {}", invoke.command, e.what());
    resolver->reject(fmt::format("command {} failed: {}", invoke.command, e.what()));
  } catch (...) {
    resolver->reject(fmt::format("command {} failed", invoke.command));
  }
}

void CallRouter::run_plugin(const PluginRun& run, Invoke& invoke, PluginName name, std::string_view page) const {
  // Argument errors name the bare command ("for command `set_fullscreen`").
  Invoke call_invoke = invoke;
  // Only the copy gets the bare name, because `name` views the text of the original. The copy ends
  // with this function, so a command that answers later must keep the resolver and not the
  // PluginCall.
  call_invoke.command = std::string(name.command);
  PluginCall call{call_invoke, CommandCall(call_invoke), page};
  auto resolver = invoke.resolver;
  try {
    auto reply = run(call);
    if (!reply) return;  // the command keeps the resolver and answers later
    // The outer optional says whether there is an answer yet, the inner value whether it is a
    // success.
    if (*reply) resolver->resolve(std::move(**reply));
    else resolver->reject(std::move(reply->error()));
  } catch (...) {
    resolver->reject(current_failure_text(invoke.command));
  }
}

}  // namespace zarn::framework
