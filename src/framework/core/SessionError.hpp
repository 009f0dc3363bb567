// The one error shape of the subsystems that hold sessions (terminals, debug
// adapters): a kind and one text. Its message is the only form in which such
// a failure reaches the page; nothing is logged. `Subject::kName` names what
// was not found: "pty not found: {}", "debug session not found: {}".
#pragma once
#include <string>
#include <string_view>

namespace zarn {

template <class Subject>
struct SessionError {
  enum class Kind { NotFound, Io, Spawn, Serialize };
  Kind kind;
  std::string text;  // the id, the OS error text, or the failed step's words

  static SessionError not_found(std::string id) { return {Kind::NotFound, std::move(id)}; }
  static SessionError io(std::string text) { return {Kind::Io, std::move(text)}; }
  static SessionError spawn(std::string text) { return {Kind::Spawn, std::move(text)}; }
  static SessionError serialize(std::string text) { return {Kind::Serialize, std::move(text)}; }

  // "{subject} not found: {}", "io error: {}", "spawn error: {}" or "serialize error: {}".
  std::string message() const {
    switch (kind) {
      case Kind::NotFound: return std::string(Subject::kName) + " not found: " + text;
      case Kind::Io: return "io error: " + text;
      case Kind::Spawn: return "spawn error: " + text;
      case Kind::Serialize: return "serialize error: " + text;
    }
    return text;
  }
};

}  // namespace zarn
