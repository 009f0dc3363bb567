// `install_harness` and `zarn_cli` with fake npm, claude and codex programs on
// a temporary PATH: the exact argument vectors and standard input they get,
// the answer texts, the MCP file's bytes, rights and removal, and output far
// larger than any pipe buffer on both streams at once, and a run whose end
// could not be waited for.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "harness/HarnessInstall.hpp"
#include "harness/HeadlessRun.hpp"
#include "support/CallHarness.hpp"
#include "support/ProcFs.hpp"
#include "harness/AgentRunCommands.hpp"

namespace zarn {
namespace harness {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string read_file(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, so checks that a program never ran ask
  // fs::exists instead.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int mcp_files_in(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("zarn-mcp-")) ++count;
  return count;
}

// A fake program that records its arguments (one a line) and its standard
// input next to itself, then runs `then`. Programs are looked up on the
// fakes' folder alone (so no real npm or agent can ever run), and the fakes
// name the tools they use by their full paths.
fs::path fake(const TempDir& bin, const std::string& name, const std::string& then) {
  auto dir = bin.path().string();
  // Each run overwrites the record of the one before. The cat ends only when standard input is
  // closed, so a caller that kept it open would hang here, before the body runs.
  return bin.write_script(name, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir + "/" + name + ".argv'\n" +
                                    "/bin/cat > '" + dir + "/" + name + ".stdin'\n" + then);
}

// 10 MiB on standard output and on standard error, interleaved.
const char* kFloodBoth =
    "/usr/bin/head -c 10485760 /dev/zero | /usr/bin/tr '\\0' o & /usr/bin/head -c 10485760 /dev/zero | /usr/bin/tr '\\0' e >&2; wait\n";

TEST(InstallHarness, AnswersEveryOutcomeWithOneLine) {
  struct Case {
    const char* why;
    const char* id;
    const char* npm;  // body of the fake npm; null: no npm on the PATH
    // The success text or the error text, depending on ok. In the third row standard error holds
    // a, last, an empty line and a line of two blanks, so "last" is the last line with anything on
    // it; in the next row the carriage return and line feed go but the blanks around the words
    // stay.
    std::string answer;
    bool ok;
  } cases[] = {
      {"installed", "codex", "exit 0\n", "Installed @openai/codex.", true},
      {"the package of another id", "opencode", "exit 0\n", "Installed opencode-ai.", true},
      {"last non-blank error line", "claude", "printf 'a\\nlast\\n\\n  \\n' >&2; exit 1\n", "npm install failed: last", false},
      {"line end removed, blanks inside kept", "qwen", "printf '  spaced out  \\r\\n' >&2; exit 3\n",
       "npm install failed:   spaced out  ", false},
      {"no error output", "grok", "exit 1\n", "npm install failed: unknown error", false},
      {"ended by a signal", "kimi", "echo 'killed' >&2; kill -9 $$\n", "npm install failed: killed", false},
      {"output on both streams beyond any pipe buffer", "claude", kFloodBoth, "Installed @anthropic-ai/claude-code.", true},
      {"an id the interface knows but npm cannot install", "gemini", "exit 0\n", "Zarn doesn't know how to install 'gemini' yet.", false},
      {"another such id", "aider", "exit 0\n", "Zarn doesn't know how to install 'aider' yet.", false},
      {"ids are exact", "CLAUDE", "exit 0\n", "Zarn doesn't know how to install 'CLAUDE' yet.", false},
      {"no npm", "codex", nullptr,
       "Node.js / npm not found on your PATH. Install Node.js from https://nodejs.org, then retry — these harnesses ship as "
       "npm packages.",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir bin;
    if (c.npm) fake(bin, "npm", c.npm);
    auto answer = install_harness(c.id, bin.path().string());
    ASSERT_EQ(answer.has_value(), c.ok) << (answer ? *answer : answer.error());
    EXPECT_EQ(answer ? *answer : answer.error(), c.answer);
    // install_package has no package for gemini, aider or CLAUDE; for those, and without an npm,
    // nothing may have started.
    if (install_package(c.id) && c.npm) {
      EXPECT_EQ(read_file(bin.path() / "npm.argv"), "install\n-g\n" + std::string(*install_package(c.id)) + "\n");
      EXPECT_EQ(read_file(bin.path() / "npm.stdin"), "");
    } else {
      EXPECT_FALSE(fs::exists(bin.path() / "npm.argv")) << "npm was started";
    }
  }
}

TEST(InstallHarness, ReportsAnNpmThatCannotStart) {
  TempDir bin;
  // This npm is found and executable, but its interpreter is not there, so it is the start itself
  // that fails with error 2, a different outcome from having no npm on the PATH.
  bin.write("npm", "#!/nonexistent/interpreter\n", fs::perms::owner_all);
  auto answer = install_harness("codex", bin.path().string());
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Couldn't launch npm: No such file or directory (os error 2)");
}

TEST(InstallHarness, GoesThroughTheCommand) {
  TempDir bin;
  fake(bin, "npm", "exit 0\n");
  // Copied into a string, because setenv may change or free what getenv points to.
  std::string saved = std::getenv("PATH");
  // The call carries only the id, so the fake has to be on the process's own PATH. The old value
  // is put back before the first ASSERT, which could leave the test early.
  setenv("PATH", (bin.path().string()).c_str(), 1);
  testing::CallHarness harness;
  CommandTable table{{agent_run_commands()}};
  auto answer = harness.call(table, "install_harness", json{{"id", "kimi"}});
  setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(answer && answer->ok) << (answer ? answer->error() : "unknown command");
  EXPECT_EQ(answer->value, "Installed @moonshot-ai/kimi-code.");
}

struct RunCase {
  const char* why;
  CliRequest request;
  const char* program;  // the fake's name, body below
  const char* body;
  bool ok;
  std::string text;  // the answer's text, or the error
  std::optional<std::string> session;
  const char* argv;  // recorded arguments; "<mcp>" stands for the file's path
};

TEST(ZarnCli, RunsTheBackendAndReadsItsAnswer) {
  // Claude's answer is JSON: result and session_id count only as strings, so 5 and 7 give an empty
  // text and no session. Codex prints plain text, which is trimmed and has no session. Without any
  // output claude fails even on exit code 0, while codex fails only on a non-zero code; both then
  // report standard error unchanged, or a fixed sentence if that is empty too.
  RunCase cases[] = {
      {"claude with text and session", {"claude-code", "hello", std::nullopt, false}, "claude",
       R"(echo '{"result":"hi there","session_id":"s-1"}')", true, "hi there", "s-1", "-p\n--output-format\njson\n"},
      {"resuming a session", {"claude-code", "more", "s-1", false}, "claude", R"(echo '{"result":"ok"}')", true, "ok",
       std::nullopt, "-p\n--output-format\njson\n--resume\ns-1\n"},
      {"a result that is no text", {"claude-code", "p", std::nullopt, false}, "claude", R"(echo '{"result":5,"session_id":7}')",
       true, "", std::nullopt, "-p\n--output-format\njson\n"},
      {"not JSON", {"claude-code", "p", std::nullopt, false}, "claude", "echo 'Error: bad'", false,
       "could not parse claude output: [json.exception.parse_error.101] parse error at line 1, column 1: syntax error while "
       "parsing value - invalid literal; last read: 'E'",
       std::nullopt, nullptr},
      {"no output: the error output as printed", {"claude-code", "p", std::nullopt, false}, "claude",
       "printf '  boom\\n' >&2; exit 1", false, "  boom\n", std::nullopt, nullptr},
      {"no output at all", {"claude-code", "p", std::nullopt, false}, "claude", "exit 0", false, "claude returned no output",
       std::nullopt, nullptr},
      {"codex answer trimmed", {"codex", "q", std::nullopt, false}, "codex", "printf '  the answer \\n\\n'", true, "the answer",
       std::nullopt, "exec\n"},
      {"codex silent and successful", {"codex", "q", std::nullopt, false}, "codex", "exit 0", true, "", std::nullopt, "exec\n"},
      {"codex silent and failing", {"codex", "q", std::nullopt, false}, "codex", "echo 'no auth' >&2; exit 1", false,
       "no auth\n", std::nullopt, nullptr},
      {"codex failing without a word", {"codex", "q", std::nullopt, false}, "codex", "exit 1", false,
       "codex returned no output", std::nullopt, nullptr},
      {"the backend's name is exact", {"claude", "p", std::nullopt, false}, "claude", "exit 0", false,
       "unknown backend: claude", std::nullopt, nullptr},
      {"program missing", {"codex", "p", std::nullopt, false}, "claude", "exit 0", false,
       "`codex` not found on PATH. Install it and restart Zarnholt.", std::nullopt, nullptr},
      {"a session id read as an option is refused", {"claude-code", "p", "-x", false}, "claude", "exit 0", false,
       "invalid session id: -x", std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir bin, temp;
    // The row for a missing program asks for codex but creates claude, so the folder, searched
    // alone, has no codex.
    fake(bin, c.program, c.body);
    auto answer = run_cli(c.request, bin.path().string(), temp.path());
    ASSERT_EQ(answer.has_value(), c.ok) << (answer ? answer->text : answer.error());
    if (answer) {
      EXPECT_EQ(answer->text, c.text);
      EXPECT_EQ(answer->session, c.session);
    } else {
      EXPECT_EQ(answer.error(), c.text);
    }
    if (c.argv) {
      EXPECT_EQ(read_file(bin.path() / (std::string(c.program) + ".argv")), c.argv);
      // The prompt travels on standard input and so is absent from the expected argument lists.
      EXPECT_EQ(read_file(bin.path() / (std::string(c.program) + ".stdin")), c.request.prompt);
    }
  }
}

TEST(ZarnCli, RefusalsStartNothing) {
  TempDir bin, temp;
  fake(bin, "claude", "exit 0");
  // The id starts with a dash, so claude would read it as an option. The MCP flag is on to show
  // that the refusal leaves no file behind either.
  EXPECT_FALSE(run_cli({"claude-code", "p", "--dangerously-skip-permissions", true}, bin.path().string(), temp.path()));
  EXPECT_FALSE(fs::exists(bin.path() / "claude.argv"));
  EXPECT_EQ(mcp_files_in(temp.path()), 0);
}

TEST(ZarnCli, TheMcpFileIsPrivateExactAndGoneAfterTheRun) {
  // The script copies the file's rights and bytes out while the run lasts, because afterwards the
  // file is gone; its loop shifts until $1 is --mcp-config, which makes $2 the path.
  TempDir bin, temp;
  // The fake shows the file as it finds it: its rights, then its bytes.
  fake(bin, "claude",
       "while [ \"$1\" != --mcp-config ]; do shift; done\n"
       "/usr/bin/stat -c %a \"$2\" > '" + bin.path().string() + "/mode'\n"
       "/bin/cat \"$2\" > '" + bin.path().string() + "/mcp'\n"
       R"(echo '{"result":"r","session_id":"s"}')");
  auto answer = run_cli({"claude-code", "with tools", "s-0", true}, bin.path().string(), temp.path());
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->text, "r");
  auto mcp = read_file(bin.path() / "mcp");
  EXPECT_EQ(mcp, R"({"mcpServers":{"zarnholt":{"type":"http","url":"http://127.0.0.1:7778/mcp"}}})");
  // 77 bytes means that no line end follows the last brace.
  EXPECT_EQ(mcp.size(), 77u);
  EXPECT_EQ(read_file(bin.path() / "mode"), "600\n");
  auto argv = read_file(bin.path() / "claude.argv");
  auto at = argv.find("--mcp-config\n");
  ASSERT_NE(at, std::string::npos) << argv;
  // 13 is the length of --mcp-config with its line end, and 14 adds the line end after the path,
  // which must be the last argument. Here the arguments before it take 37 characters, so at is 37
  // and the path starts at 50.
  auto path = argv.substr(at + 13, argv.size() - at - 14);
  EXPECT_EQ(argv.substr(0, at), "-p\n--output-format\njson\n--resume\ns-0\n");
  EXPECT_EQ(fs::path(path).parent_path(), temp.path());
  EXPECT_TRUE(fs::path(path).filename().string().starts_with("zarn-mcp-")) << path;
  EXPECT_EQ(fs::path(path).filename().string().size(), std::string("zarn-mcp-").size() + 36 + 5) << path;
  EXPECT_EQ(mcp_files_in(temp.path()), 0) << "the file outlived the run";
}

TEST(ZarnCli, TheMcpFileGoesAwayWhenTheRunFails) {
  struct Case {
    const char* why;
    const char* script;  // the fake claude's whole file
    // Only the beginning is compared; the second row's message goes on with the parser's own text.
    std::string error_start;
  } cases[] = {
      {"the program cannot start", "#!/nonexistent/interpreter\n", "failed to launch claude: No such file or directory"},
      {"the program prints nonsense", "#!/bin/sh\necho nonsense\n", "could not parse claude output: "},
      {"the program fails silently", "#!/bin/sh\nexit 1\n", "claude returned no output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir bin, temp;
    // Written directly and not with fake, because the first row needs a broken interpreter line.
    bin.write("claude", c.script, fs::perms::owner_all);
    auto answer = run_cli({"claude-code", "p", std::nullopt, true}, bin.path().string(), temp.path());
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().starts_with(c.error_start)) << answer.error();
    // The rows fail at three stages, on starting, on reading the output and on finding none, and
    // the file has to be gone after each.
    EXPECT_EQ(mcp_files_in(temp.path()), 0);
  }
  TempDir bin;
  fake(bin, "claude", "exit 0");
  // The file cannot be created in a folder that does not exist, so the run ends before claude
  // starts; the fake would have left claude.argv otherwise.
  auto answer = run_cli({"claude-code", "p", std::nullopt, true}, bin.path().string(), "/nonexistent/temp");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(bin.path() / "claude.argv")) << "started without its configuration";
}

TEST(ZarnCli, LargeInputAndOutputOnBothStreamsDoNotStall) {
  // The fake helper would spoil this test: its cat reads the whole input first.
  TempDir bin, temp;
  // Reads the whole prompt only after filling both pipes.
  bin.write_script("codex", std::string(kFloodBoth) + "/usr/bin/wc -c\n");
  // 204800 bytes exceed the usual 64 KiB of a Linux pipe, so writing the prompt blocks until the
  // program reads, and the program blocks until its two streams are drained. The runner has to
  // serve all three together; one after another would hang.
  std::string prompt(200 * 1024, 'p');
  auto answer = run_cli({"codex", prompt, std::nullopt, false}, bin.path().string(), temp.path());
  ASSERT_TRUE(answer) << answer.error().substr(0, 200);
  // 10485760 plus 6 is 10485766: the line end from wc is trimmed, and the e's on standard error
  // stay out of the answer.
  EXPECT_EQ(answer->text.size(), 10u * 1024 * 1024 + 6);  // the o's, then "204800"
  EXPECT_TRUE(answer->text.ends_with("204800"));
}

// With SIGCHLD ignored the kernel reaps the child itself, so the wait for
// it fails with ECHILD: the answer it printed is not taken as a finished run.
TEST(ZarnCli, AFailedWaitIsAnErrorNotAnAnswer) {
  TempDir bin, temp;
  // The program prints an answer and exits with 0, so the failed wait is the only thing that can
  // turn this run into an error.
  fake(bin, "codex", "/bin/sleep 0.3; echo 'looks like an answer'");
  struct sigaction ignore {}, before{};
  // This holds for the whole process, so the old handler is put back right after the run, ahead of
  // the ASSERT; other tests wait for children too.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGCHLD, &ignore, &before);
  auto answer = run_cli({"codex", "q", std::nullopt, false}, bin.path().string(), temp.path());
  ::sigaction(SIGCHLD, &before, nullptr);
  ASSERT_FALSE(answer) << answer->text;
  EXPECT_EQ(answer.error(), "No child processes (os error 10)");
}

TEST(ZarnCli, GoesThroughTheCommandWithItsArguments) {
  TempDir bin;
  fake(bin, "claude", R"(echo '{"result":"via command","session_id":"s-9"}')");
  std::string saved = std::getenv("PATH");
  setenv("PATH", (bin.path().string()).c_str(), 1);
  testing::CallHarness harness;
  CommandTable table{{agent_run_commands()}};
  auto answer = harness.call(table, "zarn_cli", json{{"backend", "claude-code"}, {"prompt", "x"}, {"mcp", false}});
  // The same call without mcp: there is no default for it, and the command answers with an error
  // rather than being unknown.
  auto refused = harness.call(table, "zarn_cli", json{{"backend", "claude-code"}, {"prompt", "x"}});
  setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(answer && answer->ok) << (answer ? answer->error() : "unknown command");
  EXPECT_EQ(answer->value, json({{"text", "via command"}, {"session", "s-9"}}));
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->ok) << "a missing mcp argument";
}

}  // namespace
}  // namespace harness
}  // namespace zarn
