// `list_harnesses` on a made-up machine: a temporary PATH holding fake agent
// programs and a fake "wsl.exe", and temporary home folders with credential
// files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "harness/Credentials.hpp"
#include "harness/HarnessList.hpp"
#include "harness/WslProbe.hpp"
#include "base/process/Process.hpp"
#include "support/CallHarness.hpp"
#include "support/ProcFs.hpp"
#include "support/ScopedEnv.hpp"
#include "harness/HarnessCommands.hpp"

namespace zarn {
namespace harness {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Searches linearly and returns a pointer into the given vector, or null when the id is absent.
// The pointer lives no longer than the vector; the calls below that pass a temporary list are fine
// because they read through it within the same full expression.
const HarnessInfo* info_of(const std::vector<HarnessInfo>& infos, std::string_view id) {
  for (const auto& info : infos)
    if (info.id == id) return &info;
  return nullptr;
}

TEST(Credentials, OnlyANonEmptyRegularFileCounts) {
  TempDir home;
  home.write(".claude/.credentials.json", "{}");
  home.write(".codex/auth.json", "");
  // A folder at the exact credential path: a check for mere existence would accept it, so this
  // fails unless the kind of entry is looked at too.
  fs::create_directories(home.path() / ".grok/auth.json");
  home.write("elsewhere/kimi.json", "{\"t\":1}");
  fs::create_directories(home.path() / ".kimi-code/credentials");
  fs::create_symlink(home.path() / "elsewhere/kimi.json", home.path() / ".kimi-code/credentials/kimi-code.json");
  home.write(".gemini/auth.json", "{}");  // gemini keeps no credential file we know of
  struct Row {
    const char* id;
    bool authed;
    const char* why;
  } rows[] = {
      {"claude", true, "a file with content"},
      {"codex", false, "an empty file"},
      {"grok", false, "a folder in the file's place"},
      {"kimi", true, "a link to a file with content, followed"},
      {"gemini", false, "an agent without a credential file"},
      {"qwen", false, "nothing there"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(has_credentials(row.id, home.path()), row.authed) << row.id;
  }
  // Removed only after the loop, because the kimi row needs the target. The link itself stays in
  // place, so this tells a check of the target from a check of the link.
  fs::remove(home.path() / "elsewhere/kimi.json");
  EXPECT_FALSE(has_credentials("kimi", home.path())) << "a dangling link";
  EXPECT_FALSE(has_credentials("claude", std::nullopt)) << "no home folder";
}

TEST(Credentials, UserprofileIsPreferredOverHome) {
  // The first argument wins whenever it is set, and the second is only the fallback. With neither
  // set the result is nullopt, which has_credentials answers with false.
  EXPECT_EQ(credentials_home("/profile", "/home/u"), fs::path("/profile"));
  EXPECT_EQ(credentials_home(std::nullopt, "/home/u"), fs::path("/home/u"));
  EXPECT_EQ(credentials_home(std::nullopt, std::nullopt), std::nullopt);
}

class Listing : public ::testing::Test {
 protected:
  // A PATH of our fake programs only, and empty home folders.
  HarnessSurroundings surroundings() const { return {bin.path().string(), std::nullopt, home.path().string()}; }

  // GoogleTest builds a new fixture for each test, so no program or credential file carries over.
  // The profile folder is not part of surroundings(); a test that wants it has to set userprofile
  // itself.
  TempDir bin, home, profile;
};

// Three candidates share the PATH folder: an executable script, a plain file without the
// executable bit and a folder. Only the first may count as a program, so claude is the one agent
// with windows set.
TEST_F(Listing, EveryKnownAgentInOrderAndNothingInWslWithoutWslExe) {
  bin.write_script("claude", "exit 0\n");
  bin.write("codex", "#!/bin/sh\n");  // not executable
  fs::create_directories(bin.path() / "grok");
  home.write(".claude/.credentials.json", "{}");

  auto infos = list_harnesses(surroundings());
  // Must be an ASSERT: the loop uses the same index for both lists, so a longer result would read
  // past the end of KNOWN_HARNESSES.
  ASSERT_EQ(infos.size(), KNOWN_HARNESSES.size());
  for (std::size_t i = 0; i < infos.size(); ++i) {
    EXPECT_EQ(infos[i].id, KNOWN_HARNESSES[i]);
    EXPECT_FALSE(infos[i].wsl) << infos[i].id;
    EXPECT_EQ(infos[i].windows, infos[i].id == "claude") << infos[i].id << ": only an executable file is a program";
    EXPECT_EQ(infos[i].authed, infos[i].id == "claude") << infos[i].id;
  }
}

TEST_F(Listing, WithUserprofileSetHomeIsIgnored) {
  home.write(".codex/auth.json", "{}");
  // Both calls see the same codex file under home. Setting userprofile to the empty profile folder
  // is the only difference, so the change from true to false shows there is no second look in
  // home.
  auto with_profile = surroundings();
  with_profile.userprofile = profile.path().string();
  EXPECT_TRUE(info_of(list_harnesses(surroundings()), "codex")->authed);
  EXPECT_FALSE(info_of(list_harnesses(with_profile), "codex")->authed);
}

TEST_F(Listing, TheWslProbeNamesWhatItPrints) {
  auto record = bin.path() / "probe-call";
  // Records its arguments and standard input, then answers like WSL would,
  // with stray blanks, CR line ends, an empty line and a failing status.
  bin.write_script("wsl.exe", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + record.string() +
                                  "\ncat >> " + record.string() +
                                  "\nprintf ' claude \\r\\n\\n\\tcodex\\r\\nnot-an-agent\\n'\nexit 3\n");
  // The fake prints four lines: claude and codex count once blanks and CR are trimmed, the empty
  // line is skipped and the unknown name sets no flag. Exit status 3 must not discard the names
  // already printed.
  auto infos = list_harnesses(surroundings());
  for (const auto& info : infos) EXPECT_EQ(info.wsl, info.id == "claude" || info.id == "codex") << info.id;
  // The script must arrive as one argument, since the fake prints a line break after each. Its
  // standard input is appended last, so a single byte sent there would follow the final line break
  // and fail the comparison.
  EXPECT_EQ(testing::read_text(record), "--\nbash\n-lc\n" + wsl_probe_script() + "\n")
      << "one argument each and an empty standard input";
}

TEST_F(Listing, TheProbeScriptPrintsTheAgentsItFinds) {
  bin.write_script("aider", "exit 0\n");
  bin.write_script("kimi", "exit 0\n");
  process::SpawnOptions options;
  // The shell has an absolute path because the PATH set below holds only the two fakes. For the
  // same reason an external tool called by the script would not be found.
  options.argv = {"/bin/bash", "-c", wsl_probe_script()};
  options.env = {{"PATH", bin.path().string()}};
  auto run = process::run_capture(options);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(parse_wsl_probe_output(run->out), (std::vector<std::string>{"aider", "kimi"}));
}

TEST_F(Listing, TheCommandAnswersOneRecordPerAgent) {
  bin.write_script("opencode", "exit 0\n");
  testing::ScopedEnv path("PATH", bin.path().string());
  testing::ScopedEnv home_variable("HOME", home.path().string());
  // The command takes its surroundings from the process environment, so USERPROFILE has to be
  // cleared: a value from the developer's machine would win over the HOME set above.
  testing::ScopedEnv no_profile("USERPROFILE", std::nullopt);
  testing::CallHarness harness;
  CommandTable table{{harness_commands()}};
  auto answer = harness.call(table, "list_harnesses");
  ASSERT_TRUE(answer && answer->ok) << (answer ? answer->error() : "not a command");
  json expected = json::array();
  for (auto id : KNOWN_HARNESSES)
    expected.push_back({{"id", id}, {"windows", id == "opencode"}, {"wsl", false}, {"authed", false}});
  // Array comparison depends on order and object comparison on the exact set of keys, so a
  // reordered agent or an additional field fails here.
  EXPECT_EQ(answer->value, expected);
}

}  // namespace
}  // namespace harness
}  // namespace zarn
