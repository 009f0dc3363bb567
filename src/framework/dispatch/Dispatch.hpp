// Routing a call by its exact name to a command and answering it through the
// call's resolver. The program's table holds every group it links
// (CommandRegistry); tests build tables of the groups they exercise.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

class CommandTable {
 public:
  explicit CommandTable(std::vector<CommandGroup> groups) : groups_(std::move(groups)) {}

  // The command with exactly this name (length first, then bytes), or null.
  const CommandSpec* find(std::string_view name) const;
  // Returns false (and leaves the invoke unanswered) when the name is not a
  // command; the framework then rejects with "Command {} not found".
  // Otherwise the call is answered now (sync) or by the task it started.
  bool dispatch(Invoke& invoke) const;
  std::size_t size() const;
  // Every command's name, group by group in the table's order.
  std::vector<std::string_view> names() const;

 private:
  std::vector<CommandGroup> groups_;
};

// The rejection text of the exception being handled, for any command runner:
// an argument error's own text; else `failure_text` when given, else the
// exception's text; "command {name} failed" for anything not an exception.
// Call only inside a catch block.
std::string current_failure_text(std::string_view command, const char* failure_text = nullptr);

}  // namespace zarn
