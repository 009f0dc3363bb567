// The git commands that change a repository, each row on a fresh copy of the
// fixture: what the call answers, how the status changes, and that names are
// taken literally and from the repository root wherever the pane is.
#include <functional>
#include <map>

#include "git/GitCallFixture.hpp"

namespace zarn::testing {
namespace {

namespace fs = std::filesystem;
using StatusMap = std::map<std::string, std::string>;  // path -> the two status columns

// The status right after build_fixture_repo, index column first and worktree column second. Rows
// state only their differences from it, so a change to the fixture repository has to be repeated
// here.
const StatusMap kFixture = {
    {"a b.txt", " M"},  {"café.txt", " M"},      {"gone.txt", " D"},    {"new name.txt", "R "},
    {"staged.txt", "M "}, {"sub/inner.txt", " M"}, {"tracked.txt", " M"}, {"*", "??"},
    {"sub/new.txt", "??"}, {"untracked.txt", "??"},
};

class GitChanges : public GitCallTest {
 protected:
  // Reads the status from the root, so the whole repository is covered wherever the call under
  // test was made. Lines are cut at fixed places: " M a b.txt" gives the columns " M" and the path
  // "a b.txt", with its space intact.
  StatusMap status_map() {
    StatusMap map;
    for (const auto& line : short_status()) map[line.substr(3)] = line.substr(0, 2);
    return map;
  }
};

// One call and its full effect. Any entry not named in changed must keep its fixture columns, so
// an empty changed means the call must leave the status alone.
struct Change {
  const char* why;
  const char* sub;  // where the pane is
  const char* command;
  json args;  // besides the location
  bool ok;
  // A null reply is compared like any other value: the commands that succeed without output answer
  // null.
  json reply;                   // exact result or error text; a string ending in "…" is a prefix
  StatusMap changed;            // entries whose columns change; "" = no longer listed
  // Runs last, on the row's own repository, for effects the status cannot show, such as file
  // contents or the commit log.
  std::function<void(const fs::path&)> check = nullptr;
};

// A row can also add entries the fixture does not list: resetting the whole index splits the
// staged rename into an untracked new name.txt and a deleted old name.txt. Commits take everything
// staged, so their rows clear staged.txt and new name.txt besides the files they name.
const Change kChanges[] = {
    {"stage an untracked file", "", "git_stage", {{"files", {"untracked.txt"}}}, true, nullptr,
     {{"untracked.txt", "A "}}},
    {"stage from a subfolder by the root-relative name", "sub", "git_stage", {{"files", {"sub/new.txt"}}}, true,
     nullptr, {{"sub/new.txt", "A "}}},
    {"stage a file named * stages only that file", "", "git_stage", {{"files", {"*"}}}, true, nullptr, {{"*", "A "}}},
    {"stage nothing", "", "git_stage", {{"files", json::array()}}, true, nullptr, {}},
    {"unstage one file", "", "git_unstage", {{"files", {"staged.txt"}}}, true, nullptr, {{"staged.txt", " M"}}},
    {"unstage with no names resets the whole index", "", "git_unstage", {{"files", json::array()}}, true, nullptr,
     {{"staged.txt", " M"}, {"new name.txt", "??"}, {"old name.txt", " D"}}},
    {"discard a tracked change", "", "git_discard", {{"tracked", {"tracked.txt"}}, {"untracked", json::array()}},
     true, nullptr, {{"tracked.txt", ""}},
     [](const fs::path& repo) { EXPECT_EQ(read_text(repo / "tracked.txt"), kCommitted); }},
    {"discard from a subfolder by the root-relative name", "sub", "git_discard",
     {{"tracked", {"sub/inner.txt"}}, {"untracked", json::array()}}, true, nullptr, {{"sub/inner.txt", ""}}},
    {"discard names with a space and non-ASCII", "", "git_discard",
     {{"tracked", {"a b.txt", "café.txt"}}, {"untracked", json::array()}}, true, nullptr,
     {{"a b.txt", ""}, {"café.txt", ""}}},
    {"discard a deleted file brings it back", "", "git_discard",
     {{"tracked", {"gone.txt"}}, {"untracked", {"untracked.txt"}}}, true, nullptr,
     {{"gone.txt", ""}, {"untracked.txt", ""}},
     [](const fs::path& repo) { EXPECT_FALSE(fs::exists(repo / "untracked.txt")); }},
    {"discard of an untracked * deletes only that file", "", "git_discard",
     {{"tracked", json::array()}, {"untracked", {"*"}}}, true, nullptr, {{"*", ""}},
     [](const fs::path& repo) { EXPECT_TRUE(fs::exists(repo / "untracked.txt")); }},
    {"discard an untracked file from a subfolder", "sub", "git_discard",
     {{"tracked", json::array()}, {"untracked", {"sub/new.txt"}}}, true, nullptr, {{"sub/new.txt", ""}}},
    {"discard with both lists empty runs nothing", "", "git_discard",
     {{"tracked", json::array()}, {"untracked", json::array()}}, true, nullptr, {}},
    {"a failed checkout leaves the untracked files alone", "", "git_discard",
     {{"tracked", {"nope.txt"}}, {"untracked", {"untracked.txt"}}}, false,
     "error: pathspec ':(top,literal)nope.txt' did not match any file(s) known to git", {}},
    {"an empty name is refused by git, not read as the whole tree", "", "git_discard",
     {{"tracked", json::array()}, {"untracked", {""}}}, false,
     "fatal: empty string is not a valid pathspec. please use . instead if you meant to match all paths", {}},
    {"a blank commit message runs no git", "", "git_commit", {{"message", " \n\t "}, {"files", {"tracked.txt"}}},
     false, "Commit message is empty.", {}},
    {"commit the named files with what is staged", "", "git_commit",
     {{"message", "add it\n"}, {"files", {"untracked.txt"}}}, true, "[main …",
     {{"untracked.txt", ""}, {"staged.txt", ""}, {"new name.txt", ""}}},
    {"commit with no names commits what is staged", "", "git_commit", {{"message", "staged only"}, {"files", json::array()}},
     true, "[main …", {{"staged.txt", ""}, {"new name.txt", ""}}},
    {"commit from a subfolder", "sub", "git_commit", {{"message", "inner"}, {"files", {"sub/inner.txt"}}}, true,
     "[main …", {{"sub/inner.txt", ""}, {"staged.txt", ""}, {"new name.txt", ""}}},
    {"the message reaches git unchanged", "", "git_commit",
     {{"message", "  lead\n\ntrail  \n\n"}, {"files", json::array()}}, true, "[main …",
     {{"staged.txt", ""}, {"new name.txt", ""}},
     [](const fs::path& repo) { EXPECT_EQ(git_in(repo, {"log", "-1", "--format=%B"}), "  lead\n\ntrail  \n\n\n"); }},
    {"a failed add stops the commit", "", "git_commit", {{"message", "x"}, {"files", {"nope.txt"}}}, false,
     "fatal: pathspec ':(top,literal)nope.txt' did not match any files", {},
     [](const fs::path& repo) { EXPECT_EQ(git_in(repo, {"rev-list", "--count", "HEAD"}), "1\n"); }},
    {"a missing argument is the framework's text", "", "git_discard", {{"tracked", json::array()}}, false,
     "invalid args `untracked` for command `git_discard`: command git_discard missing required key untracked", {}},
};

TEST_F(GitChanges, TableOfChanges) {
  for (const auto& row : kChanges) {
    SCOPED_TRACE(row.why);
    TempFolder fresh;
    build_fixture_repo(fresh.path());
    // By default git strips trailing spaces and surplus blank lines from a message. Verbatim turns
    // that off, so the row that compares the logged message sees exactly what the command passed
    // on.
    git_in(fresh.path(), {"config", "commit.cleanup", "verbatim"});
    // The helpers build their paths from root, so it has to point at the fresh copy before the
    // call and the status check.
    root = fresh.path();

    // at() takes the arguments by value and adds the path to its copy, so the table row stays as
    // written.
    auto answer = call(row.command, at(row.sub, row.args));
    EXPECT_EQ(answer.ok, row.ok) << answer.value;
    auto text = row.reply.is_string() ? row.reply.get<std::string>() : std::string();
    if (text.ends_with("…")) {
      // The ellipsis takes several bytes in UTF-8, so its size is measured and not assumed to be
      // 1. "[main …" leaves "[main ", which skips the commit hash that follows.
      auto prefix = text.substr(0, text.size() - std::string("…").size());
      EXPECT_TRUE(answer.value.is_string() && answer.value.get<std::string>().starts_with(prefix)) << answer.value;
    } else {
      EXPECT_EQ(answer.value, row.reply);
    }
    StatusMap expected = kFixture;
    for (const auto& [path, columns] : row.changed) {
      if (columns.empty()) expected.erase(path);
      else expected[path] = columns;
    }
    // Compares the whole map, so a name read as a pattern fails here even if the intended file
    // changed correctly: staging * must not stage untracked.txt as well.
    EXPECT_EQ(status_map(), expected);
    if (row.check) row.check(root);
  }
}

TEST_F(GitChanges, DiscardOfAnUntrackedFolderRemovesIt) {
  build_fixture_repo(root);
  fs::create_directories(root / "fresh dir" / "deep");
  // The file sits two levels down, so the discard has to remove nested folders and not just one
  // file.
  write_text(root / "fresh dir" / "deep" / "a.txt", "a\n");
  ASSERT_EQ(status_map()["fresh dir/"], "??") << "git lists a wholly untracked folder as one entry";

  // Passes the name as git lists it, with the trailing slash, since that is the form a caller gets
  // from the status.
  auto answer = call("git_discard", at("", {{"tracked", json::array()}, {"untracked", {"fresh dir/"}}}));
  EXPECT_TRUE(answer.ok) << answer.value;
  EXPECT_FALSE(fs::exists(root / "fresh dir"));
  EXPECT_EQ(status_map(), kFixture);
}

TEST_F(GitChanges, CheckoutSteps) {
  build_fixture_repo(root);
  // Steps run in order on one repository; each states where HEAD is after it.
  struct Step {
    const char* why;
    json branch;
    bool create;
    bool ok;
    const char* error;  // when not ok
    // Steps build on one another: the second needs the branch made by the first, and the third
    // returns to main, where the refused steps after it must stay.
    const char* head_after;
  } steps[] = {
      {"create a branch", "feature", true, true, nullptr, "feature"},
      {"create an existing branch", "feature", true, false, "fatal: a branch named 'feature' already exists",
       "feature"},
      {"switch to an existing branch", "main", false, true, nullptr, "main"},
      {"an option is refused before git runs", "-f", false, false, "Branch name must not begin with \"-\".", "main"},
      {"also when creating", "-b", true, false, "Branch name must not begin with \"-\".", "main"},
      {"a blank name", " \t", false, false, "Branch name is empty.", "main"},
      {"surrounding spaces reach git", " main ", false, false,
       "error: pathspec ' main ' did not match any file(s) known to git", "main"},
      {"an unknown branch", "nope", false, false, "error: pathspec 'nope' did not match any file(s) known to git",
       "main"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.why);
    auto answer = call("git_checkout", at("sub", {{"branch", step.branch}, {"create", step.create}}));
    EXPECT_EQ(answer.ok, step.ok) << answer.value;
    // error is null in the steps that succeed, so it may be compared only when a failure is
    // expected.
    if (!step.ok) {
      EXPECT_EQ(answer.error(), step.error);
    }
    EXPECT_EQ(call("git_branch", at()).value, step.head_after);
    // Nothing above may have thrown local changes away ("-f" would have).
    EXPECT_EQ(read_text(root / "tracked.txt"), kChanged);
  }
}

TEST_F(GitChanges, StashAndPop) {
  build_fixture_repo(root);
  auto stashed = call("git_stash", at());
  ASSERT_TRUE(stashed.ok) << stashed.value;
  EXPECT_TRUE(stashed.value.get<std::string>().starts_with("Saved working directory and index state")) << stashed.value;
  EXPECT_EQ(read_text(root / "tracked.txt"), kCommitted);
  // A plain stash puts away staged and unstaged changes to tracked files but leaves untracked
  // files, so these three remain.
  EXPECT_EQ(short_status(), (std::vector<std::string>{"?? *", "?? sub/new.txt", "?? untracked.txt"}));

  // Popped from a subfolder, yet tracked.txt in the root has to come back as well.
  auto popped = call("git_stash_pop", at("sub"));
  ASSERT_TRUE(popped.ok) << popped.value;
  EXPECT_EQ(read_text(root / "tracked.txt"), kChanged);

  // The first pop used up the only entry, so the second finds none.
  auto again = call("git_stash_pop", at());
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.error(), "No stash entries found.");
}

TEST_F(GitChanges, CommitWithNothingStagedGivesGitsSummary) {
  build_fixture_repo(root);
  // Empties the index but keeps the edits in the working tree, so git has changes to report and
  // still nothing to commit.
  git({"reset", "-q"});
  auto answer = call("git_commit", at("", {{"message", "nothing"}, {"files", json::array()}}));
  EXPECT_FALSE(answer.ok);
  // git writes this summary to standard output and nothing to standard error.
  EXPECT_TRUE(answer.error().starts_with("On branch main")) << answer.error();
}

}  // namespace
}  // namespace zarn::testing
