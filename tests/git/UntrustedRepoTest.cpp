// A repository from an archive names commands in its own config, hooks and
// attributes. Looking at it (status, diffs, log, badges, polls) must run none
// of them; a commit the user makes runs its hooks as git on the command line
// does.
#include <chrono>
#include <filesystem>
#include <set>

#include "git/GitCallFixture.hpp"

namespace zarn::testing {
namespace {

namespace fs = std::filesystem;

// Every mark the fixture can leave, one per thing that can run.
const std::set<std::string> kEveryMark = {"fsmonitor", "external",   "textconv", "clean",   "process",
                                          "gpg",       "post-index", "subclean"};

class UntrustedRepo : public GitCallTest {
 protected:
  void SetUp() override {
    fs::create_directories(marks);
    write_text(mark, "#!/bin/sh\n: > '" + marks.string() +
                         "'/\"$1\"\n"
                         "case \"$1\" in textconv) cat \"$2\" ;; clean|subclean) cat ;; esac\n"
                         "exit 0\n");
    fs::permissions(mark, fs::perms::owner_all);
    // gpg.program is started as a program, not through the shell.
    write_text(gpg, "#!/bin/sh\nexec " + runs("gpg") + "\n");
    fs::permissions(gpg, fs::perms::owner_all);

    git({"init", "-q"});
    write_text(root / ".gitattributes", "filtered.txt filter=zap\npiped.txt filter=pipe\nconverted.txt diff=conv\n");
    for (const char* name : {"filtered.txt", "piped.txt", "converted.txt"}) write_text(root / name, kCommitted);
    git({"add", "."});
    git({"commit", "-q", "-m", "first"});
    commit_with_a_signature();

    // A submodule with a filter of its own.
    auto sub = root / "sub";
    git({"init", "-q", "sub"});
    write_text(sub / ".gitattributes", "f.txt filter=subzap\n");
    write_text(sub / "f.txt", kCommitted);
    git_in(sub, {"add", "."});
    git_in(sub, {"commit", "-q", "-m", "inner"});
    git_in(sub, {"config", "filter.subzap.clean", runs("subclean")});
    git({"add", "sub"});
    git({"commit", "-q", "-m", "with a submodule"});

    write_text(root / "converted.txt", kChanged);
    git({"add", "converted.txt"});
    write_text(root / "converted.txt", kChanged + "again\n");

    const std::pair<const char*, std::string> config[] = {
        {"core.fsmonitor", runs("fsmonitor")},
        {"diff.external", runs("external")},
        {"diff.conv.textconv", runs("textconv")},
        {"filter.zap.clean", runs("clean")},
        {"filter.zap.smudge", runs("clean")},
        {"filter.zap.required", "true"},
        {"filter.pipe.process", runs("process")},
        {"log.showSignature", "true"},
        {"gpg.program", gpg.string()},
    };
    for (const auto& [key, value] : config) git({"config", key, value});
    write_text(root / ".git/hooks/post-index-change", "#!/bin/sh\nexec " + runs("post-index") + "\n");
    fs::permissions(root / ".git/hooks/post-index-change", fs::perms::owner_all);
  }

  std::string runs(const std::string& name) const { return "'" + mark.string() + "' " + name; }

  // A commit carrying a signature block, so that a signature check asks
  // gpg.program.
  void commit_with_a_signature() {
    auto tree = git({"rev-parse", "HEAD^{tree}"});
    auto parent = git({"rev-parse", "HEAD"});
    tree.pop_back();
    parent.pop_back();
    auto object = scratch / "signed-commit";
    write_text(object, "tree " + tree + "\nparent " + parent +
                           "\nauthor A <a@example.invalid> 1700000000 +0000\n"
                           "committer A <a@example.invalid> 1700000000 +0000\n"
                           "gpgsig -----BEGIN PGP SIGNATURE-----\n \n iQ==\n -----END PGP SIGNATURE-----\n\nsigned\n");
    auto id = git({"hash-object", "-t", "commit", "-w", object.string()});
    id.pop_back();
    git({"update-ref", "HEAD", id});
  }

  // Gives files a new time, so that git compares their content (through
  // their clean filter) instead of trusting the index.
  void touch(const std::vector<std::string>& names) {
    ++seconds_;
    for (const auto& name : names)
      fs::last_write_time(root / name, fs::file_time_type::clock::now() + std::chrono::seconds(seconds_));
  }
  void touch_filtered_files() { touch({"filtered.txt", "piped.txt", "sub/f.txt"}); }

  std::set<std::string> take_marks() {
    std::set<std::string> seen;
    for (const auto& entry : fs::directory_iterator(marks)) seen.insert(entry.path().filename().string());
    fs::remove_all(marks);
    fs::create_directories(marks);
    return seen;
  }

  // Runs git as a user would type it, answer and exit code aside.
  void plain_git(const std::vector<std::string>& args) {
    try {
      git(args);
    } catch (const std::exception&) {
    }
  }

  TempFolder scratch;
  fs::path marks = scratch / "marks";
  fs::path mark = scratch / "mark";
  fs::path gpg = scratch / "gpg";
  int seconds_ = 0;
};

TEST_F(UntrustedRepo, ThePlainCommandLinesRunWhatTheRepositoryNames) {
  // Shows the fixture is armed: each mark comes from git as it is typed.
  // The process filter speaks no protocol, and git gives up at its first
  // file: it has a row of its own.
  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> touched;
  } rows[] = {
      {{"-c", "filter.pipe.process=", "status", "--porcelain=v1", "-b", "-z"}, {"filtered.txt", "sub/f.txt"}},
      {{"diff", "--", "filtered.txt", "converted.txt"}, {"filtered.txt"}},
      {{"diff", "--no-ext-diff", "--", "converted.txt"}, {}},
      {{"diff", "--", "piped.txt"}, {"piped.txt"}},
      {{"log"}, {}},
  };
  std::set<std::string> seen;
  for (const auto& row : rows) {
    touch(row.touched);
    plain_git(row.args);
    auto marks_now = take_marks();
    seen.insert(marks_now.begin(), marks_now.end());
  }
  EXPECT_EQ(seen, kEveryMark);
}

TEST_F(UntrustedRepo, ReadOnlyQueriesRunNothingItNames) {
  struct Row {
    const char* command;
    json more;
  } rows[] = {
      {"git_status", json::object()},
      {"git_file_diff", {{"file", "converted.txt"}, {"staged", false}}},
      {"git_file_diff", {{"file", "converted.txt"}, {"staged", true}}},
      {"git_file_diff", {{"file", "filtered.txt"}, {"staged", false}}},
      {"git_file_diff", {{"file", "piped.txt"}, {"staged", false}}},
      {"git_file_diff", {{"file", "sub"}, {"staged", false}}},
      {"git_log", json::object()},
      {"git_branch", json::object()},
      {"git_branches", json::object()},
      {"detect_cmake", json::object()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " " + row.more.dump());
    touch_filtered_files();
    auto answer = call(row.command, at("", row.more));
    EXPECT_TRUE(answer.ok) << answer.error();
    EXPECT_EQ(take_marks(), std::set<std::string>{});
  }
}

TEST_F(UntrustedRepo, QueriesStillReadTheRepository) {
  auto status = call("git_status", at());
  ASSERT_TRUE(status.ok) << status.error();
  EXPECT_EQ(short_status(), std::vector<std::string>{"MM converted.txt"});
  auto diff = call("git_file_diff", at("", {{"file", "converted.txt"}, {"staged", false}}));
  EXPECT_NE(diff.value.get<std::string>().find("+again"), std::string::npos) << diff.value;
  auto log = call("git_log", at("", {{"limit", 1}}));
  ASSERT_EQ(log.value.size(), 1u);
  EXPECT_EQ(log.value[0]["subject"], "with a submodule");
  EXPECT_EQ(call("git_branch", at()).value, "main");
}

TEST_F(UntrustedRepo, ACommitRunsItsHook) {
  git({"config", "--unset", "filter.pipe.process"});  // would fail the commit: it speaks no protocol
  write_text(root / ".git/hooks/pre-commit", "#!/bin/sh\nexec " + runs("pre-commit") + "\n");
  fs::permissions(root / ".git/hooks/pre-commit", fs::perms::owner_all);
  auto answer = call("git_commit", at("", {{"message", "mine"}, {"files", json::array()}}));
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_TRUE(take_marks().contains("pre-commit"));
}

}  // namespace
}  // namespace zarn::testing
