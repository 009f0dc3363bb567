/*
 * Checks the request, builds the command line for one of two CLIs, runs it with the prompt as
 * input and converts its output into a CliResult. Backend, program and session id are checked
 * before a file is created or a child started. McpFile ties the temporary configuration to the
 * scope of run_cli, so each return path removes it. The two answer functions then decide what
 * counts as success, because the CLIs report differently: one prints JSON, the other plain text.
 */
#include "harness/HeadlessRun.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/uuid/Uuid.hpp"
#include "framework/core/Json.hpp"
#include "base/process/OsError.hpp"
#include "base/process/Process.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::harness {

namespace {

// The MCP configuration file of one run; removed when this goes away.
class McpFile {
 public:
  McpFile() = default;
  // Not copyable, since a second owner would delete the file while the first still needs it.
  McpFile(const McpFile&) = delete;
  McpFile& operator=(const McpFile&) = delete;
  ~McpFile() {
    // An empty path means no file was created, so there is nothing to remove.
    if (path_.empty()) return;
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove(path_, ignored);
  }

  // Creates it new (never through an existing name or link), readable by
  // the user alone, with the configuration; the error is the system's text.
  std::expected<void, std::string> write(const std::filesystem::path& folder) {
    auto path = folder / fmt::format("zarn-mcp-{}.json", new_uuid_v4());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(process::os_error_text(errno));
    path_ = path;  // ours from here on, so removed whatever follows
    std::string_view rest = kMcpConfig;
    while (!rest.empty()) {
      // write may accept only part of the data, so the loop drops the n bytes taken and sends the
      // rest; an interrupted call is simply repeated.
      ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Saved first, because close may overwrite errno.
        int error = errno;
        ::close(fd);
        return std::unexpected(process::os_error_text(error));
      }
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // Some file systems report a failed write only at close, so this result counts as well.
    if (::close(fd) != 0) return std::unexpected(process::os_error_text(errno));
    return {};
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Judges by output alone, without the exit status. Empty output is an error, explained by the
// error output when that has text. Valid JSON that isn't an object, or lacks a string "result",
// gives an empty answer rather than an error.
std::expected<CliResult, std::string> claude_answer(const std::string& out, const std::string& err) {
  if (out.empty()) {
    if (!text::is_blank(err)) return std::unexpected(err);
    return std::unexpected(std::string("claude returned no output"));
  }
  json answer;
  try {
    answer = json::parse(out);
  } catch (const json::parse_error& e) {
    return std::unexpected(fmt::format("could not parse claude output: {}", e.what()));
  }
  CliResult result;
  if (answer.is_object()) {
    if (auto text = answer.find("result"); text != answer.end() && text->is_string()) result.text = text->get<std::string>();
    if (auto id = answer.find("session_id"); id != answer.end() && id->is_string()) result.session = id->get<std::string>();
  }
  return result;
}

// Any output is the answer, even after a failing exit. The status matters only when there is none:
// success then means an empty answer, failure an error. No session id is returned.
std::expected<CliResult, std::string> codex_answer(const std::string& out, const std::string& err, bool success) {
  if (!out.empty()) return CliResult{out, std::nullopt};
  if (success) return CliResult{};
  if (!text::is_blank(err)) return std::unexpected(err);
  return std::unexpected(std::string("codex returned no output"));
}

}  // namespace

std::expected<CliResult, std::string> run_cli(const CliRequest& request, std::string_view search_path,
                                              const std::filesystem::path& temp_folder) {
  const bool claude = request.backend == "claude-code";
  if (!claude && request.backend != "codex") return std::unexpected("unknown backend: " + request.backend);
  const std::string program = claude ? "claude" : "codex";
  auto found = process::find_program(program, search_path);
  if (!found) return std::unexpected(fmt::format("`{}` not found on PATH. Install it and restart Zarnholt.", program));
  // A session id is one argument's value; one that starts like an option
  // would be read by the CLI as an option instead.
  if (request.session && request.session->starts_with('-')) {
    return std::unexpected(fmt::format("invalid session id: {}", *request.session));
  }

  std::vector<std::string> argv = {found->string()};
  // Declared at function scope so the file still exists while the child runs; inside the branch
  // below it would be gone before launch.
  McpFile mcp;
  if (claude) {
    argv.insert(argv.end(), {"-p", "--output-format", "json"});
    if (request.session) argv.insert(argv.end(), {"--resume", *request.session});
    if (request.mcp) {
      if (auto written = mcp.write(temp_folder); !written) return std::unexpected(written.error());
      argv.insert(argv.end(), {"--mcp-config", mcp.path().string()});
    }
  } else {
    argv.push_back("exec");
  }

  process::SpawnOptions options;
  options.argv = std::move(argv);
  process::CaptureOptions capture;
  capture.input = request.prompt;
  auto run = process::run_capture(std::move(options), capture);
  if (!run) return std::unexpected(fmt::format("failed to launch {}: {}", program, process::os_error_text(run.error().error)));
  // Output cut by a failed read, or a run whose end is unknown, is no answer.
  if (run->read_error != 0) return std::unexpected(process::os_error_text(run->read_error));
  if (run->status.wait_error) return std::unexpected(process::os_error_text(*run->status.wait_error));

  // Trimming comes before the answer functions, so output of white space alone counts as empty
  // there. The result is copied into a string before the decoded temporary ends.
  std::string out(text::trim_white(text::decode_lossy_utf8(run->out)));
  std::string err = text::decode_lossy_utf8(run->err);
  return claude ? claude_answer(out, err) : codex_answer(out, err, run->status.success());
}

}  // namespace zarn::harness
