/*
 * Maps an agent id to its npm package, finds npm and runs a global install, turning each outcome
 * into one sentence for the user. The id is checked before npm is looked up, so an unknown agent
 * is reported even on a machine without npm. When npm itself fails, the message ends with the last
 * useful line of its error output.
 */
#include "harness/HarnessInstall.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "base/process/OsError.hpp"
#include "base/process/Process.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::harness {

namespace {

// Only ids in this table can reach the npm command line; the caller's text is never passed on as a
// package name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kPackages = {{
    {"claude", "@anthropic-ai/claude-code"},
    {"codex", "@openai/codex"},
    {"grok", "@xai-official/grok"},
    {"kimi", "@moonshot-ai/kimi-code"},
    {"qwen", "@qwen-code/qwen-code"},
    {"opencode", "opencode-ai"},
}};

}  // namespace

std::optional<std::string_view> install_package(std::string_view id) {
  for (const auto& [known, package] : kPackages)
    if (known == id) return package;
  return std::nullopt;
}

std::string last_error_line(std::string_view error_output) {
  std::string text = text::decode_lossy_utf8(error_output);
  std::string_view rest = text;
  // Walks backwards a line at a time. "bad\r\n\n" yields two empty lines, then "bad\r", which
  // loses its carriage return and is returned as "bad". Each pass shortens rest, so the loop ends.
  while (!rest.empty()) {
    auto cut = rest.rfind('\n', rest.size() - 1);
    std::string_view line = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(0, cut);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!text::is_blank(line)) return std::string(line);
  }
  return "unknown error";
}

std::expected<std::string, std::string> install_harness(std::string_view id, std::string_view search_path) {
  auto package = install_package(id);
  if (!package) return std::unexpected(fmt::format("Zarn doesn't know how to install '{}' yet.", id));
  auto npm = process::find_program("npm", search_path);
  if (!npm) {
    return std::unexpected(fmt::format(
        "Node.js / npm not found on your PATH. Install Node.js from {}, then retry — these harnesses ship as npm packages.",
        kNodeJsSite));
  }
  process::SpawnOptions options;
  options.argv = {npm->string(), "install", "-g", std::string(*package)};
  auto run = process::run_capture(std::move(options));
  if (!run) return std::unexpected("Couldn't launch npm: " + process::os_error_text(run.error().error));
  if (run->status.success()) return fmt::format("Installed {}.", *package);
  return std::unexpected("npm install failed: " + last_error_line(run->err));
}

}  // namespace zarn::harness
