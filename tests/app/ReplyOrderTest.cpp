// Result records reach the page with their members in the declared order, not
// sorted by name: the reply text, exactly as the bridge reads it, of one record
// per command group, through the program's own command table and records.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "app/CommandRegistry.hpp"
#include "app/Setup.hpp"
#include "framework/ipc/IpcMessage.hpp"
#include "pty/PtySessions.hpp"
#include "screenshot/CapturesFolder.hpp"
#include "support/CallHarness.hpp"
#include "support/ScopedEnv.hpp"
#include "support/ScratchDir.hpp"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each row runs one command through the program's own table, encodes the answer as the bridge
// receives it and matches the whole text against a pattern, which fixes the member order but
// leaves open the values that vary by machine. The fixture first redirects the search path, home
// folder and Git settings into a scratch folder, then registers the program's records. The test
// next creates the terminal, repository, extension and capture that the rows describe, so this
// setup has to come before them. A last test shows the contrast: plain JSON values come out sorted
// by name.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A failed ASSERT returns only from this helper: the test is marked as failed, but its caller
// carries on.
void run(const std::string& line) { ASSERT_EQ(std::system(line.c_str()), 0) << line; }

// The regular-expression form of a literal text.
std::string literal(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  // The replacement is a backslash followed by the matched character, so "a.txt" becomes "a\.txt"
  // and its dot no longer matches just any character.
  return std::regex_replace(text, special, R"(\$&)");
}

class ReplyOrder : public ::testing::Test {
 protected:
  ReplyOrder() {
    // A stand-in agent CLI for the headless run, first on the search path.
    write(bin / "claude", "#!/bin/sh\necho '{\"result\":\"hi\",\"session_id\":\"s-1\"}'\n");
    fs::permissions(bin / "claude", fs::perms::owner_all);

    // Has to come before the next line, which fetches one of the records registered here.
    manage_records(harness.app());
    terminals = harness.app().state().get<pty::PtySessions>();
  }
  ~ReplyOrder() override {
    // The shell spawned by the test is still open at this point. Closing it first lets its threads
    // end within the wait below.
    terminals->close_all();
    EXPECT_TRUE(terminals->wait_for_threads(10s));
  }

  // The reply text of a call that must succeed.
  std::string reply(const std::string& command, json args) {
    // The checks here do not stop the test: an unknown command gives a marker text and a failed
    // one its encoded error, so the pattern mismatch prints what came back.
    auto answer = harness.call(program_commands(), command, std::move(args));
    if (!answer) return "<not routed>";
    EXPECT_TRUE(answer->ok) << command << ": " << answer->error();
    // Encodes `reply`, not `value`, since the member order under test is that of the reply.
    return framework::encode_reply(answer->ok, answer->reply);
  }

  testing::ScratchDir scratch;
  fs::path bin = scratch / "bin";
  fs::path home = scratch / "home";
  // The scratch folder comes first so that its `claude` hides an installed one, while the rest of
  // the path still finds `sh` and `git`. The fallback covers an unset PATH, where `getenv` returns
  // null. These overrides are declared before the harness, so they are in force when it is built.
  testing::ScopedEnv path{"PATH", bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
  // Points to a folder the fixture does not create, so no sign-in files of the real user are found
  // there and the agent CLI row can expect `authed` to be false.
  testing::ScopedEnv user_home{"HOME", home.string()};
  testing::ScopedEnv adapter{"ZARN_DAP_ADAPTER", "/opt/adapter"};
  // Together with the next line this keeps the machine's own Git settings out. The file is written
  // by the test before its first Git command.
  testing::ScopedEnv git_config{"GIT_CONFIG_GLOBAL", (scratch / "gitconfig").string()};
  testing::ScopedEnv no_system_git_config{"GIT_CONFIG_NOSYSTEM", "1"};
  std::shared_ptr<pty::PtySessions> terminals;
  testing::CallHarness harness{
      AppPaths{scratch / "data", std::nullopt, scratch / "resources", std::nullopt, scratch.path()}};
};

TEST_F(ReplyOrder, RecordsKeepTheirDeclaredMemberOrder) {
  // What the records describe: a terminal, a file, a repository with one
  // commit and one new file, an extension folder and a saved capture.
  auto id = harness.call(program_commands(), "pty_spawn", json{{"shell", "sh"}, {"cwd", scratch.path().string()}});
  // Stops the test on failure, because the first row builds its pattern from this id.
  ASSERT_TRUE(id && id->ok) << (id ? id->error() : "not routed");
  auto file = (scratch / "a.txt").string();
  write(file, "hi\n");
  auto repo = scratch / "repo";
  // Needed before the commit below: Git takes the author "T" and the branch name "main" from here,
  // and the Git rows expect both.
  write(scratch / "gitconfig", "[user]\n\tname = T\n\temail = t@example.invalid\n[init]\n\tdefaultBranch = main\n");
  write(repo / "one.txt", "1\n");
  // `new.txt` is made after the commit, so it stays untracked and its status is "?" on both sides.
  // `echo x` writes 2 bytes, the size the folder listing expects.
  run("cd '" + repo.string() + "' && git init -q && git add one.txt && git commit -qm first && echo x > new.txt");
  write(scratch / "data/extensions/demo/extension.json",
        R"({"id":"com.x.demo","name":"Demo","version":"1.0.0","entry":"index.html"})");
  write(scratch / "data/extensions/demo/index.html", "<p>demo</p>");
  // Four by two pixels, so the 2 by 1 crop at the origin lies fully inside.
  screenshot::RgbaImage image(4, 2);
  auto shot = screenshot::save_capture(harness.app().paths(), image);
  ASSERT_TRUE(shot) << shot.error();

  // Matches a whole JSON string: a backslash takes the next character with it, so an escaped quote
  // does not end the match early.
  const std::string text = R"("(?:[^"\\]|\\.)*")";
  const std::string number = R"(-?[0-9.e+-]+)";
  const std::string flag = "(?:true|false)";
  // `pty_list` and `app_diag` both expect exactly one open terminal, so a row that spawned another
  // would break them.
  struct Row {
    const char* group;
    const char* command;
    json args;
    std::string pattern;  // the whole reply text
  } rows[] = {
      {"terminals", "pty_list", json::object(),
       R"(\[true,\[\{"id":")" + id->value.get<std::string>() + R"(","cols":[0-9]+,"rows":[0-9]+,"program":)" + text +
           R"(\}\]\])"},
      {"agent bridge", "agent_status", json::object(), R"(\[true,\{"bind":"127\.0\.0\.1:7777","clients":0\}\])"},
      {"headless agent run", "zarn_cli", json{{"backend", "claude-code"}, {"prompt", "p"}, {"mcp", false}},
       R"(\[true,\{"text":"hi","session":"s-1"\}\])"},
      {"agent CLIs", "list_harnesses", json::object(),
       R"(\[true,\[\{"id":"claude","windows":true,"wsl":)" + flag + R"(,"authed":false\}(,\{"id":"[a-z]+","windows":)" +
           flag + ",\"wsl\":" + flag + R"(,"authed":false\})*\]\])"},
      {"diagnostics", "app_diag", json::object(),
       R"(\[true,\{"rss_mb":)" + number + R"(,"ptys":1,"uptime_s":[0-9]+\}\])"},
      {"shell", "system_metrics", json::object(),
       R"(\[true,\{"cpu":)" + number + R"(,"ram":)" + number + R"(,"gpu":(?:null|)" + number + R"()\}\])"},
      {"shell", "vr_status", json::object(),
       R"(\[true,\{"runtime_installed":false,"runtime_name":null,"runtime_path":null,"runtime_running":false,)"
       R"("loader_ok":false,"headset_live":false,"system_name":null,"last_probe_ms":null,"probe_error":null\}\])"},
      {"git", "git_status", json{{"path", repo.string()}},
       R"(\[true,\{"branch":"main","upstream":null,"ahead":0,"behind":0,)"
       R"("files":\[\{"index":"\?","worktree":"\?","path":"new\.txt"\}\]\}\])"},
      {"git", "git_log", json{{"path", repo.string()}},
       R"(\[true,\[\{"hash":"[0-9a-f]+","subject":"first","author":"T","rel_date":)" + text + R"(\}\]\])"},
      {"git", "git_branches", json{{"path", repo.string()}}, R"(\[true,\{"current":"main","branches":\["main"\]\}\])"},
      {"editor", "editor_read_file", json{{"path", file}},
       R"(\[true,\{"path":")" + literal(file) + R"(","text":"hi\\n","invalid_utf8":false,"binary":false,"too_large":false,"partial":false,"size":3,)"
       R"("stamp":\{"size":3,"mtime":"[0-9]+","hash":"[0-9a-f]{64}"\}\}\])"},
      {"editor", "editor_list_dir", json{{"path", repo.string()}},
       R"(\[true,\{"dir":")" + literal(repo.string()) + R"(","parent":")" + literal(scratch.path().string()) +
           R"(","entries":\[\{"name":"\.git","path":")" + literal((repo / ".git").string()) +
           R"(","is_dir":true,"size":0\},\{"name":"new\.txt","path":")" + literal((repo / "new.txt").string()) +
           R"(","is_dir":false,"size":2\},\{"name":"one\.txt".*\]\}\])"},
      {"debugger", "dap_find_adapter", json::object(),
       R"(\[true,\{"kind":"custom","command":"/opt/adapter","args":\[\],"transport":"stdio",)"
       R"("source":"ZARN_DAP_ADAPTER"\}\])"},
      {"screenshots", "screenshot_crop", json{{"path", *shot}, {"x", 0}, {"y", 0}, {"w", 2}, {"h", 1}},
       R"(\[true,\{"path":)" + text + R"(,"width":2,"height":1,"data_url":"data:image/png;base64,[A-Za-z0-9+/=]+"\}\])"},
      {"extensions", "list_extensions", json::object(),
       R"(\[true,\[\{"id":"com\.x\.demo","name":"Demo","version":"1\.0\.0","entry":"index\.html",)"
       R"("description":null,"author":null,"icon":null,"surfaces":.*"panel":\{"width":null,"height":null,)"
       R"("resizable":null\},"minZarnVersion":null,"dir":.*"valid":true,"error":null\}\]\])"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.group) + ": " + row.command);
    auto raw = reply(row.command, row.args);
    // `regex_match` has to cover the entire reply, so a member that is added, missing or moved
    // fails, which a search for part of the text could let through.
    EXPECT_TRUE(std::regex_match(raw, std::regex(row.pattern))) << raw;
  }
}

// Generic values keep the sorted member order they always had.
TEST(GenericReplies, KeepTheirMembersSortedByName) {
  // "zeta" and "b" are given first but come out last, so the sorting applies at both levels of
  // nesting.
  EXPECT_EQ(framework::encode_reply(true, json{{"zeta", 1}, {"alpha", json{{"b", 2}, {"a", 1}}}}),
            R"([true,{"alpha":{"a":1,"b":2},"zeta":1}])");
}

}  // namespace
}  // namespace zarn
