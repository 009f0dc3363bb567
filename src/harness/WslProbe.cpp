/*
 * Asks bash inside WSL which known harness ids are commands there. The script echoes one id per
 * line, and parse_wsl_probe_output relies on that format when probe_wsl hands it the captured
 * output.
 */
#include "harness/WslProbe.hpp"

#include "harness/KnownHarnesses.hpp"
#include "base/process/Process.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::harness {

std::string wsl_probe_script() {
  std::string script = "for c in";
  for (auto id : KNOWN_HARNESSES) script.append(" ").append(id);
  // The path that command -v prints is discarded, so only the bare id reaches the output.
  script += "; do command -v \"$c\" >/dev/null 2>&1 && echo \"$c\"; done";
  return script;
}

std::vector<std::string> parse_wsl_probe_output(std::string_view output) {
  std::string text = text::decode_lossy_utf8(output);
  std::vector<std::string> ids;
  std::string_view rest = text;
  while (!rest.empty()) {
    auto end = rest.find('\n');
    auto line = text::trim_white(rest.substr(0, end));
    if (!line.empty()) ids.emplace_back(line);
    // The last line may lack a newline; it was already taken above.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return ids;
}

std::vector<std::string> probe_wsl(std::string_view search_path) {
  auto program = process::find_program("wsl.exe", search_path);
  if (!program) return {};
  process::SpawnOptions options;
  // "-l" makes bash a login shell, so the profile can extend PATH before the lookup.
  options.argv = {program->string(), "--", "bash", "-lc", wsl_probe_script()};
  auto run = process::run_capture(std::move(options), {.input = std::string()});
  if (!run) return {};
  return parse_wsl_probe_output(run->out);
}

}  // namespace zarn::harness
