/*
 * Maps the interface's shell names to a program and builds the environment changes for it. The
 * environment is read once into ShellSurroundings, and the choice depends only on that copy and
 * the program search.
 */
#include "pty/ShellChoice.hpp"

#include <cstdlib>
#include <filesystem>

#include "pty/TerminalText.hpp"

namespace zarn::pty {
namespace {

// Lossy decoding changes exactly the texts that are not valid UTF-8.
bool is_valid_utf8(const std::string& text) {
  // A genuine U+FFFD in the text decodes to itself, so it still counts as valid.
  return decode_lossy(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) == text;
}

// An empty text is blank too, so an empty $SHELL leads to "bash".
bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; }

}  // namespace

ShellSurroundings ShellSurroundings::current() {
  ShellSurroundings surroundings;
  if (const char* shell = std::getenv("SHELL")) surroundings.shell_variable = shell;
  if (const char* path = std::getenv("PATH")) surroundings.search_path = path;
  return surroundings;
}

std::optional<std::string> choose_shell_program(std::string_view shell, const ShellSurroundings& surroundings) {
  if (shell == "sh" || shell == "bash" || shell == "zsh" || shell == "fish") return std::string(shell);
  // When the search fails, "pwsh" falls through to the next test and gets the user's own shell.
  if (shell == "pwsh" && process::find_program("pwsh", surroundings.search_path)) return std::string("pwsh");
  if (shell == "local" || shell == "pwsh" || shell == "cmd" || shell == "wsl" || shell == "powershell") {
    const auto& value = surroundings.shell_variable;
    if (value && is_valid_utf8(*value) && !is_blank(*value)) return *value;
    return std::string("bash");
  }
  return std::nullopt;
}

LocalShells local_shells(const ShellSurroundings& surroundings) {
  // "local" always yields a program, so the optional can be dereferenced unchecked.
  return {std::filesystem::path(*choose_shell_program("local", surroundings)).filename().string(),
          process::find_program("pwsh", surroundings.search_path).has_value()};
}

std::vector<process::EnvChange> shell_environment(const std::optional<std::map<std::string, std::string>>& extra) {
  // The defaults come first so that a caller's own TERM, appended later, follows them in the list.
  std::vector<process::EnvChange> changes{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
  if (extra) {
    for (const auto& [name, value] : *extra) changes.push_back({name, value});
  }
  return changes;
}

}  // namespace zarn::pty
