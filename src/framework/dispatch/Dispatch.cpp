/*
 * Finds the row for a call's command name in the table's groups and runs its body on the calling
 * thread or on the runtime, as the row's mode says. Either way the body's result goes to the
 * call's resolver, and an exception it throws becomes a rejection text.
 */
#include "framework/dispatch/Dispatch.hpp"

#include <fmt/format.h>

#include <exception>

namespace zarn {

const CommandSpec* CommandTable::find(std::string_view name) const {
  // The first match wins: a name repeated in a later group is never reached.
  for (const auto& group : groups_)
    for (const auto& spec : group)
      if (spec.name.size() == name.size() && spec.name == name) return &spec;
  return nullptr;
}

namespace {

void run_command(const CommandSpec& spec, Invoke& invoke, const char* failure_text) {
  CommandCall call(invoke);
  try {
    Reply reply = spec.run(call);
    if (reply) invoke.resolver->resolve(std::move(*reply));
    else invoke.resolver->reject(std::move(reply.error()));
  } catch (...) {
    invoke.resolver->reject(current_failure_text(invoke.command, failure_text));
  }
}

}  // namespace

std::string current_failure_text(std::string_view command, const char* failure_text) {
  try {
    // Rethrows the exception in flight so the handlers below can sort it by type; with none in
    // flight this would terminate the process.
    throw;
  } catch (const ArgumentError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return failure_text ? failure_text : e.what();
  } catch (...) {
    return failure_text ? failure_text : fmt::format("command {} failed", command);
  }
}

std::size_t CommandTable::size() const {
  std::size_t n = 0;
  for (const auto& group : groups_) n += group.size();
  return n;
}

std::vector<std::string_view> CommandTable::names() const {
  std::vector<std::string_view> out;
  for (const auto& group : groups_)
    for (const auto& spec : group) out.push_back(spec.name);
  return out;
}

bool CommandTable::dispatch(Invoke& invoke) const {
  const CommandSpec* spec = find(invoke.command);
  if (!spec) return false;
  switch (spec->mode) {
    case CommandMode::Sync:
      run_command(*spec, invoke, nullptr);
      break;
    case CommandMode::Async:
      // The task may outlive the caller's invoke, so it holds a copy. The row is held only by
      // pointer and must outlive the task.
      invoke.app->runtime().spawn([spec, invoke]() mutable { run_command(*spec, invoke, nullptr); });
      break;
    case CommandMode::AsyncBlocking:
      invoke.app->runtime().spawn_blocking(
          [spec, invoke]() mutable { run_command(*spec, invoke, kDroppedAnswerText); });
      break;
  }
  return true;
}

}  // namespace zarn
