// The one error of every terminal command. Its text is the only form in which
// a terminal failure reaches the page; nothing is logged.
#pragma once
#include <string>

namespace zarn::pty {

struct PtyError {
  enum class Kind { NotFound, Io, Spawn };
  Kind kind;
  std::string detail;  // the id, the OS error text, or the spawn step's words

  static PtyError not_found(std::string id) { return {Kind::NotFound, std::move(id)}; }
  static PtyError io(std::string text) { return {Kind::Io, std::move(text)}; }
  static PtyError spawn(std::string step) { return {Kind::Spawn, std::move(step)}; }
};

// "pty not found: {}", "io error: {}" or "spawn error: {}".
std::string pty_error_message(const PtyError& error);

}  // namespace zarn::pty
