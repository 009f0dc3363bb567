// The one error type of the debug adapter bridge. Each variant carries one
// text; message() gives the text the interface receives.
#pragma once
#include <string>

namespace zarn::debugger {

struct DebuggerError {
  enum class Kind { NotFound, Io, Spawn, Serialize };
  Kind kind;
  std::string text;

  static DebuggerError not_found(std::string id) { return {Kind::NotFound, std::move(id)}; }
  static DebuggerError io(std::string text) { return {Kind::Io, std::move(text)}; }
  // The system's text for an errno, as every other io error spells it.
  static DebuggerError io_errno(int error);
  static DebuggerError spawn(std::string text) { return {Kind::Spawn, std::move(text)}; }
  static DebuggerError serialize(std::string text) { return {Kind::Serialize, std::move(text)}; }

  std::string message() const;
};

}  // namespace zarn::debugger
