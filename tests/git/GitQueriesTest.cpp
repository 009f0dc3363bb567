// The read-only git commands against real repositories: status and diffs of
// the fixture, asked from its root and from a subfolder, the log, the branch
// badge and list, the CMake probe, and the errors a pane meets outside a
// repository.
#include "git/GitCallFixture.hpp"

namespace zarn::testing {
namespace {

// The order is part of the expectation: changed tracked files by path first, then the untracked
// ones by path. The rename stands under its new name, so "old name.txt" doesn't appear.
const std::vector<std::string> kFixtureStatus = {
    " M a b.txt",     " M café.txt",     " D gone.txt",    "R  new name.txt", "M  staged.txt",
    " M sub/inner.txt", " M tracked.txt", "?? *",          "?? sub/new.txt",  "?? untracked.txt",
};

// The repository is built anew for each test, so a test may commit, add branches or detach the
// head without affecting the others.
class GitQueries : public GitCallTest {
 protected:
  void SetUp() override { build_fixture_repo(repo.path()); }
};

// Both rounds expect the same list, so a path such as "sub/inner.txt" must stay relative to the
// root even when the pane is in "sub". The upstream is null because the fixture has no remote.
TEST_F(GitQueries, StatusNamesEveryFileFromTheRootWhereverItIsAsked) {
  for (const char* sub : {"", "sub"}) {
    SCOPED_TRACE(std::string("asked from '") + sub + "'");
    EXPECT_EQ(short_status(sub), kFixtureStatus);
    auto answer = call("git_status", at(sub));
    EXPECT_EQ(answer.value["branch"], "main");
    EXPECT_EQ(answer.value["upstream"], nullptr);
  }
}

// A pane stored with the shell "wsl" runs the local shell where there is no
// wsl.exe (as on this machine), so its folder is read here.
TEST_F(GitQueries, StoredWslPaneReadsItsFolderHereWithoutWslExe) {
  // The project file is only in "sub", so the two detect_cmake calls below must differ: true for
  // the subfolder, false for the root.
  write_text(repo / "sub/CMakeLists.txt", "project(x)\n");
  json wsl{{"shell", "wsl"}, {"distro", "Ubuntu"}};
  EXPECT_EQ(call("git_branch", at("", wsl)).value, "main");
  EXPECT_EQ(call("git_status", at("sub", wsl)).value["branch"], "main");
  EXPECT_EQ(call("detect_cmake", at("sub", wsl)).value, true);
  EXPECT_EQ(call("detect_cmake", at("", wsl)).value, false);
}

// File names are passed as the status lists them, relative to the root. The second and third rows
// ask for the same file with staged on and off: its change is in the index and the work tree
// matches the index, so only the staged diff has content.
TEST_F(GitQueries, DiffOfEachKindOfEntry) {
  struct Row {
    const char* why;
    const char* sub;  // where the pane is
    std::string file;
    bool staged;
    bool has_change;  // the diff shows the added line
  } rows[] = {
      {"unstaged change", "", "tracked.txt", false, true},
      {"staged change", "", "staged.txt", true, true},
      {"a staged change is not in the unstaged diff", "", "staged.txt", false, false},
      {"a name with a space", "", "a b.txt", false, true},
      {"a non-ASCII name", "", "café.txt", false, true},
      {"a root-relative name asked from a subfolder", "sub", "sub/inner.txt", false, true},
      {"an absolute name", "sub", "", false, true},
      {"an untracked file has no diff", "", "untracked.txt", false, false},
      {"a glob name is only that file, not every file", "", "*", false, false},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.why);
    // An empty name marks the row for an absolute path, which is known only once the temporary
    // folder exists. This is why the loop takes its rows by non-const reference.
    if (row.file.empty()) row.file = (repo / "tracked.txt").string();
    auto answer = call("git_file_diff", at(row.sub, {{"file", row.file}, {"staged", row.staged}}));
    ASSERT_TRUE(answer.ok) << answer.error();
    auto diff = answer.value.get<std::string>();
    // kChanged adds the line "changed" to the committed text, so a diff of a modified file has
    // "+changed". In the other rows the diff must be fully empty, which the next check covers.
    EXPECT_EQ(diff.find("+changed") != std::string::npos, row.has_change) << diff;
    EXPECT_EQ(diff.empty(), !row.has_change) << diff;
  }
}

TEST_F(GitQueries, LogNewestFirstWithLimit) {
  // With the fixture's first commit this makes 22 commits, two more than the default limit of 20,
  // so the default and the full history give different counts. The first of these commits also
  // takes in what the fixture had staged.
  for (int i = 1; i <= 21; ++i) git({"commit", "-q", "--allow-empty", "-m", "commit " + std::to_string(i)});
  struct Row {
    const char* why;
    // An absent key and an explicit null are separate cases here, and both must lead to the
    // default.
    std::optional<json> limit;  // none: the key is left out
    std::size_t count;
  } rows[] = {
      {"absent limit takes 20", std::nullopt, 20},
      {"null limit takes 20", json(nullptr), 20},
      {"limit 1", 1, 1},
      {"limit 0 is empty", 0, 0},
      {"a limit above the history", 100, 22},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    json args = at();
    if (row.limit) args["limit"] = *row.limit;
    auto answer = call("git_log", args);
    ASSERT_TRUE(answer.ok) << answer.error();
    ASSERT_EQ(answer.value.size(), row.count);
    // An empty array has no first entry to look at.
    if (row.count == 0) continue;
    EXPECT_EQ(answer.value.front()["subject"], "commit 21");
    EXPECT_EQ(answer.value.front()["author"], "Test User");
    EXPECT_FALSE(answer.value.front()["hash"].get<std::string>().empty());
    EXPECT_FALSE(answer.value.front()["rel_date"].get<std::string>().empty());
  }
  EXPECT_EQ(call("git_log", at("", {{"limit", 100}})).value.back()["subject"], "first commit");
}

TEST_F(GitQueries, BranchBadgeAndBranchList) {
  git({"branch", "topic"});
  EXPECT_EQ(call("git_branch", at()).value, "main");
  EXPECT_EQ(call("git_branches", at("sub")).value, json::parse(R"({"current":"main","branches":["main","topic"]})"));

  // The expected short hash comes from git itself, because its length is git's choice. The newline
  // at the end of the output is cut off before the comparison.
  auto head = git({"rev-parse", "--short", "HEAD"});
  head.pop_back();
  git({"checkout", "-q", "--detach"});
  EXPECT_EQ(call("git_branch", at()).value, "detached @ " + head);
  auto branches = call("git_branches", at()).value;
  EXPECT_EQ(branches["current"], nullptr);
  // The three entries are "main", "topic" and the line git prints for the detached head.
  EXPECT_EQ(branches["branches"].size(), 3u) << "the detached head is listed as git lists it: " << branches;
}

// Before the first commit the head names a branch that doesn't exist yet. The badge and the
// current branch are null and the list is empty, while status passes on the whole header sentence
// as the branch.
TEST(GitFreshRepo, NoCommitsYet) {
  CallHarness harness;
  CommandTable table{{git_commands()}};
  TempFolder repo;
  git_in(repo.path(), {"init", "-q"});
  json at{{"path", repo.path().string()}};
  EXPECT_EQ(harness.call(table, "git_branch", at)->value, nullptr);
  EXPECT_EQ(harness.call(table, "git_branches", at)->value, json::parse(R"({"current":null,"branches":[]})"));
  EXPECT_EQ(harness.call(table, "git_status", at)->value["branch"], "No commits yet on main");
}

// Covers three kinds of failure: git's own error, a badge that turns failure into null, and
// arguments rejected before git runs. The WSL rows expect the same answers as the local ones, so
// this test needs a machine without wsl.exe.
TEST(GitOutsideRepo, AnswersWithGitsOwnTexts) {
  CallHarness harness;
  CommandTable table{{git_commands()}};
  TempFolder plain;
  std::string missing = (plain / "missing").string();
  struct Row {
    const char* why;
    const char* command;
    json args;
    bool ok;
    // Error texts and results share one field, because an answer keeps both in its value; ok tells
    // them apart.
    json expected;  // the result, or the error text
  } rows[] = {
      {"status outside a repository", "git_status", {{"path", plain.path().string()}}, false,
       "fatal: not a git repository (or any of the parent directories): .git"},
      {"log of a missing folder", "git_log", {{"path", missing}}, false,
       "fatal: cannot change to '" + missing + "': No such file or directory"},
      {"branches outside a repository", "git_branches", {{"path", plain.path().string()}}, false,
       "fatal: not a git repository (or any of the parent directories): .git"},
      {"the badge is null, never an error", "git_branch", {{"path", missing}}, true, nullptr},
      {"WSL mode without wsl.exe asks git here", "git_status", {{"path", plain.path().string()}, {"shell", "wsl"}},
       false, "fatal: not a git repository (or any of the parent directories): .git"},
      {"WSL badge without wsl.exe", "git_branch", {{"path", plain.path().string()}, {"shell", "wsl"}}, true, nullptr},
      {"WSL CMake probe without wsl.exe", "detect_cmake", {{"path", plain.path().string()}, {"shell", "wsl"}}, true,
       false},
      {"missing path argument", "git_status", {{"shell", "wsl"}}, false,
       "invalid args `path` for command `git_status`: command git_status missing required key path"},
      {"ill-typed shell", "git_branch", {{"path", "/"}, {"shell", 5}}, false,
       "invalid args `shell` for command `git_branch`: invalid type: integer `5`, expected a string"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = harness.call(table, row.command, row.args);
    // The answer is optional, so its presence is checked before the row reads through it.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->ok, row.ok);
    EXPECT_EQ(answer->value, row.expected);
  }
}

TEST(GitCmake, FindsAProjectFileOnTheHost) {
  CallHarness harness;
  CommandTable table{{git_commands()}};
  TempFolder root;
  write_text(root / "project/CMakeLists.txt", "project(x)\n");
  write_text(root / "real.txt", "project(y)\n");
  std::filesystem::create_directories(root / "linked");
  // The links separate "exists" from "is a regular file": a link to a file counts, while a folder
  // of the same name and a link to nothing don't.
  std::filesystem::create_symlink(root / "real.txt", root / "linked/CMakeLists.txt");
  std::filesystem::create_directories(root / "folder/CMakeLists.txt");
  std::filesystem::create_directories(root / "dangling");
  std::filesystem::create_symlink(root / "nowhere", root / "dangling/CMakeLists.txt");
  struct Row {
    const char* why;
    std::string path;
    bool found;
  } rows[] = {
      {"a project", (root / "project").string(), true},
      {"a trailing slash", (root / "project").string() + "/", true},
      {"a link to a regular file", (root / "linked").string(), true},
      {"a folder of that name", (root / "folder").string(), false},
      {"a dangling link", (root / "dangling").string(), false},
      {"a missing folder", (root / "missing").string(), false},
      {"no project", root.path().string(), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // Shell and distribution are sent as null, which must be accepted and mean the local machine.
    auto answer = harness.call(table, "detect_cmake", json{{"path", row.path}, {"shell", nullptr}, {"distro", nullptr}});
    ASSERT_TRUE(answer && answer->ok);
    EXPECT_EQ(answer->value, row.found);
  }
}

}  // namespace
}  // namespace zarn::testing
