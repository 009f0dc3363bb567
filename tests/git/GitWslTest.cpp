// WSL mode, with a stand-in "wsl.exe" first on PATH: it records the argument
// vector it was given (NUL-separated, so an empty argument shows) and then
// runs what follows "--exec" on the host, so git and test really run.
#include <stdlib.h>
#include <sys/stat.h>

#include "git/GitCallFixture.hpp"
#include "git/ReadOnlyGit.hpp"

namespace zarn::testing {
namespace {

namespace fs = std::filesystem;

// The fake's folder goes first on PATH for the whole binary (before any
// thread starts).
class FakeWslEnvironment : public ::testing::Environment {
 public:
  // Both paths need folder_, so they hold only between this environment's SetUp and TearDown;
  // take_calls and the tests run inside that span.
  static fs::path bin() { return folder_->path() / "bin"; }
  static fs::path log() { return folder_->path() / "calls"; }

  void SetUp() override {
    folder_ = new TempFolder;
    // The script ends each argument and each call with a NUL: -d "" --exec git is logged as -d, an
    // empty item, --exec, git, END. It then drops -d with its value, insists on --exec (exit 97
    // otherwise) and becomes the command by exec, so the caller gets that command's own output and
    // exit code.
    write_text(bin() / "wsl.exe",
               "#!/bin/sh\n"
               "for arg in \"$@\"; do printf '%s\\0' \"$arg\" >> '" + log().string() + "'; done\n"
               "printf 'END\\0' >> '" + log().string() + "'\n"
               "if [ \"$1\" = -d ]; then shift 2; fi\n"
               "[ \"$1\" = --exec ] || exit 97\n"
               "shift\n"
               "exec \"$@\"\n");
    fs::permissions(bin() / "wsl.exe", fs::perms::owner_all);
    // The old PATH stays behind the fake's folder, because the script itself still has to find the
    // real git and test.
    std::string path = bin().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    ::setenv("PATH", path.c_str(), 1);
  }
  void TearDown() override { delete folder_; }

 private:
  static inline TempFolder* folder_ = nullptr;
};

// The initializer runs before main, which is what registers the environment; the pointer is not
// used again, and googletest owns and deletes the object.
[[maybe_unused]] auto* const kFakeWsl = ::testing::AddGlobalTestEnvironment(new FakeWslEnvironment);

using Argv = std::vector<std::string>;

// Each recorded call's argument vector, oldest first; the log is emptied.
std::vector<Argv> take_calls() {
  auto bytes = read_text(FakeWslEnvironment::log());
  fs::remove(FakeWslEnvironment::log());
  // The last element is the vector being filled. Each END opens another, so after the last one an
  // empty vector remains, and pop_back drops it. With no bytes at all the loop does not run and
  // the result is empty, as the host rows below expect.
  std::vector<Argv> calls(1);
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
    auto arg = bytes.substr(start, end - start);
    // END alone is the record mark, so no argument under test may be exactly that word.
    if (arg == "END") calls.emplace_back();
    else calls.back().push_back(arg);
  }
  calls.pop_back();
  return calls;
}

class GitWsl : public GitCallTest {
 protected:
  void SetUp() override {
    build_fixture_repo(root);
    // Throws away what was logged so far, so that a test's first take_calls returns its own calls
    // only.
    take_calls();
  }
  Argv git_argv(Argv prefix, Argv args) const {
    prefix.insert(prefix.end(), {"git", "-C", root.string()});
    prefix.insert(prefix.end(), args.begin(), args.end());
    return prefix;
  }
  // A read-only query: the listing of the repository's filter drivers, then
  // the query with the options that turn off what the repository names.
  std::vector<Argv> query_argvs(const Argv& prefix, Argv args) const {
    auto guarded = git::read_only_options({});
    guarded.insert(guarded.end(), args.begin(), args.end());
    return {git_argv(prefix, git::filter_listing_args(true)), git_argv(prefix, guarded)};
  }
};

TEST_F(GitWsl, CommandLinesGoThroughWslExe) {
  struct Row {
    const char* why;
    json location;  // shell and distro
    std::vector<Argv> calls;
  } rows[] = {
      {"no distribution: no -d", {{"shell", "wsl"}},
       query_argvs({"--exec"}, {"rev-parse", "--abbrev-ref", "HEAD"})},
      {"null distribution: no -d", {{"shell", "wsl"}, {"distro", nullptr}},
       query_argvs({"--exec"}, {"rev-parse", "--abbrev-ref", "HEAD"})},
      {"an empty distribution is passed as an empty argument", {{"shell", "wsl"}, {"distro", ""}},
       query_argvs({"-d", "", "--exec"}, {"rev-parse", "--abbrev-ref", "HEAD"})},
      {"a named distribution", {{"shell", "wsl"}, {"distro", "Debian"}},
       query_argvs({"-d", "Debian", "--exec"}, {"rev-parse", "--abbrev-ref", "HEAD"})},
      {"upper-case WSL runs git on the host", {{"shell", "WSL"}, {"distro", "Debian"}}, {}},
      {"a trailing space runs git on the host", {{"shell", "wsl "}}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    json args = row.location;
    args["path"] = root.string();
    auto answer = call("git_branch", args);
    // The value is main with or without WSL, so only the recorded vectors below tell the two ways
    // apart; the last two rows expect none.
    EXPECT_EQ(answer.value, "main") << "git answered through the fake either way";
    EXPECT_EQ(take_calls(), row.calls);
  }
}

TEST_F(GitWsl, ChangesAndQueriesCarryTheirArguments) {
  json wsl{{"shell", "wsl"}, {"distro", "Debian"}};
  auto args = at("sub", wsl);
  // Both names are given from the top of the repository while git runs in sub; the :(top,literal)
  // prefix expected below anchors them there and switches off wildcards.
  args["tracked"] = {"a b.txt"};
  args["untracked"] = {"*"};
  auto answer = call("git_discard", args);
  ASSERT_TRUE(answer.ok) << answer.value;
  Argv prefix{"-d", "Debian", "--exec", "git", "-C", (root / "sub").string()};
  auto with = [&](Argv rest) {
    Argv argv = prefix;
    argv.insert(argv.end(), rest.begin(), rest.end());
    return argv;
  };
  EXPECT_EQ(take_calls(), (std::vector<Argv>{with({"checkout", "--", ":(top,literal)a b.txt"}),
                                             with({"clean", "-f", "-d", "--", ":(top,literal)*"})}));
  // Had * been taken as a pattern, clean would have deleted this file too.
  EXPECT_TRUE(fs::exists(root / "untracked.txt"));

  // Unlike the two changes above, a status is a query, so the filter listing runs first.
  ASSERT_TRUE(call("git_status", at("sub", wsl)).ok);
  auto guarded = git::read_only_options({});
  guarded.insert(guarded.end(), {"status", "--porcelain=v1", "-b", "-z", "--ignore-submodules=dirty"});
  EXPECT_EQ(take_calls(), (std::vector<Argv>{with(git::filter_listing_args(true)), with(guarded)}));
}

TEST_F(GitWsl, CmakeProbeRunsTestInsideTheDistribution) {
  write_text(root / "CMakeLists.txt", "project(x)\n");
  struct Row {
    const char* why;
    std::string path;
    json distro;
    Argv call;
    bool found;
  } rows[] = {
      {"trailing slashes are dropped", root.string() + "///", nullptr,
       {"--exec", "test", "-f", root.string() + "/CMakeLists.txt"}, true},
      {"with a distribution", root.string(), "Debian",
       {"-d", "Debian", "--exec", "test", "-f", root.string() + "/CMakeLists.txt"}, true},
      {"no project there", (root / "sub").string(), nullptr,
       {"--exec", "test", "-f", (root / "sub").string() + "/CMakeLists.txt"}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = call("detect_cmake", {{"path", row.path}, {"shell", "wsl"}, {"distro", row.distro}});
    // A folder without CMakeLists.txt is a valid answer of false, not an error: the exit code of
    // test reaches the caller through the fake.
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.value, row.found);
    EXPECT_EQ(take_calls(), std::vector<Argv>{row.call});
  }
}

}  // namespace
}  // namespace zarn::testing
