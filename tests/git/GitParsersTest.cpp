// The pure pieces of the git tools: the status, log and branch readers, the
// command lines and how a finished git run becomes a success or an error text.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "git/CmakeDetection.hpp"
#include "git/GitCommandLine.hpp"
#include "git/GitListParsers.hpp"
#include "git/GitRunner.hpp"
#include "git/GitStatusParser.hpp"
#include "git/ReadOnlyGit.hpp"
#include "support/ScratchDir.hpp"

namespace zarn::git {
namespace {

using std::string_literals::operator""s;

// The rows hold the header text without its leading "## ". In "m...o/m [ahead 1, ahead 7]" the
// three dots split branch from upstream, and the second count overwrites the first, giving 7. Text
// without the dots becomes the branch name unchanged, even when it is a sentence such as "No
// commits yet on main".
TEST(StatusHeader, ReadsBranchUpstreamAndCounts) {
  struct Row {
    const char* why;
    const char* rest;
    std::optional<std::string> branch, upstream;
    std::uint32_t ahead, behind;
  } rows[] = {
      {"ahead and behind", "main...origin/main [ahead 2, behind 1]", "main", "origin/main", 2, 1},
      {"upstream gone", "main...origin/main [gone]", "main", "origin/main", 0, 0},
      {"no upstream", "topic", "topic", std::nullopt, 0, 0},
      {"no commits yet", "No commits yet on main", "No commits yet on main", std::nullopt, 0, 0},
      {"detached head", "HEAD (no branch)", "HEAD (no branch)", std::nullopt, 0, 0},
      {"a later piece of a kind wins", "m...o/m [ahead 1, ahead 7]", "m", "o/m", 7, 0},
      {"a blank after the sign reads as 0", "m...o/m [behind + 3 ]", "m", "o/m", 0, 0},
      {"a leading plus", "m...o/m [behind +3]", "m", "o/m", 0, 3},
      {"every trailing bracket goes", "m...o/m [ahead 4]]]", "m", "o/m", 4, 0},
      {"above 32 bits reads as 0", "m...o/m [ahead 4294967296]", "m", "o/m", 0, 0},
      {"the largest count", "m...o/m [ahead 4294967295]", "m", "o/m", 4294967295u, 0},
      {"a lone sign", "m...o/m [ahead +]", "m", "o/m", 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // A fresh status for each row, so a count left by an earlier row can't satisfy a later one.
    GitStatus status;
    parse_status_header(row.rest, status);
    EXPECT_EQ(status.branch, row.branch);
    EXPECT_EQ(status.upstream, row.upstream);
    EXPECT_EQ(status.ahead, row.ahead);
    EXPECT_EQ(status.behind, row.behind);
  }
}

// A record is two status letters, a blank and then the path, ended by a NUL. In "R  new name\0old
// name\0 M b\0" the first record has index R and path "new name"; the rename uses up the next
// record as its source, so " M b" is the second file and not the third.
TEST(StatusRecords, NamesComeBackExactly) {
  struct Row {
    const char* why;
    // The outputs contain NUL bytes, so the rows need std::string and the s suffix; a plain C
    // string would end at the first NUL.
    std::string output;
    // Each expected file is the index letter, the work tree letter and the path, in that order.
    std::vector<std::array<std::string, 3>> files;
  } rows[] = {
      {"a rename gives the new path and skips the source", "## main\0R  new name\0old name\0 M b\0"s,
       {{"R", " ", "new name"}, {" ", "M", "b"}}},
      {"a copy skips its source too", "C  copy\0orig\0"s, {{"C", " ", "copy"}}},
      {"a rename in the work tree column", " R moved\0was\0?? u\0"s, {{" ", "R", "moved"}, {"?", "?", "u"}}},
      {"quotes, arrows and spaces are part of the name", "?? \"q\" -> x y\0"s, {{"?", "?", "\"q\" -> x y"}}},
      {"non-ASCII stays as it is", "?? caf\xC3\xA9.txt\0"s, {{"?", "?", "caf\xC3\xA9.txt"}}},
      {"a record shorter than three bytes is skipped", "M\0 M a\0"s, {{" ", "M", "a"}}},
      {"three bytes give an empty path", " M \0"s, {{" ", "M", ""}}},
      {"no final NUL", " D gone"s, {{" ", "D", "gone"}}},
      {"nothing at all", ""s, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto status = parse_git_status(row.output);
    // Asserted rather than expected, since the loop below indexes status.files by the expected
    // count.
    ASSERT_EQ(status.files.size(), row.files.size());
    for (std::size_t i = 0; i < row.files.size(); ++i) {
      EXPECT_EQ(status.files[i].index, row.files[i][0]);
      EXPECT_EQ(status.files[i].worktree, row.files[i][1]);
      EXPECT_EQ(status.files[i].path, row.files[i][2]);
    }
  }
}

TEST(StatusRecords, RenamesAndCopiesKeepTheirSource) {
  // The last record is a rename with nothing after it, as when the output is cut short. The file
  // is still reported, with no source.
  auto status = parse_git_status("R  new name\0old name\0C  copy\0orig\0 M b\0R  cut\0"s);
  ASSERT_EQ(status.files.size(), 4u);
  EXPECT_EQ(status.files[0].from, "old name");
  EXPECT_EQ(status.files[1].from, "orig");
  EXPECT_EQ(status.files[2].from, std::nullopt) << "only renames and copies name a source";
  EXPECT_EQ(status.files[3].from, std::nullopt) << "output cut before the source record";
  // The "from" key follows the path and appears for an entry that has a source; the JsonShape test
  // below shows an entry without the key.
  EXPECT_EQ(to_json(status)["files"][0],
            ordered_json::parse(R"({"index":"R","worktree":" ","path":"new name","from":"old name"})"));
}

TEST(StatusRecords, JsonShape) {
  auto status = parse_git_status("## main...origin/main [ahead 1]\0?? a\0"s);
  EXPECT_EQ(to_json(status), ordered_json::parse(R"({"branch":"main","upstream":"origin/main","ahead":1,"behind":0,
                                                     "files":[{"index":"?","worktree":"?","path":"a"}]})"));
  // With no header at all, branch and upstream are null rather than left out, so a reader of the
  // JSON finds the same keys as for a full status.
  EXPECT_EQ(to_json(parse_git_status("")), ordered_json::parse(R"({"branch":null,"upstream":null,"ahead":0,"behind":0,
                                                                 "files":[]})"));
}

// Pieces are taken by position: hash, subject, author, date. With "h", "a", "b", "Ann", "now" the
// subject itself held a separator, so "b" lands in author, "Ann" in rel_date, and the fifth piece
// is dropped. The literals are broken after \x1f where the next letter is a hex digit, because the
// escape would otherwise swallow it, as with the A of "Ann".
TEST(LogLines, SplitAtUnitSeparators) {
  struct Row {
    const char* why;
    std::string line;
    GitLogEntry entry;
  } rows[] = {
      {"four pieces", "abc1234\x1fSubject\x1f" "Ann\x1f" "2 days ago", {"abc1234", "Subject", "Ann", "2 days ago"}},
      {"missing pieces are empty", "abc\x1f" "only", {"abc", "only", "", ""}},
      {"a separator in the subject shifts the rest", "h\x1f" "a\x1f" "b\x1f" "Ann\x1f" "now", {"h", "a", "b", "Ann"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto entry = parse_log_line(row.line);
    EXPECT_EQ(entry.hash, row.entry.hash);
    EXPECT_EQ(entry.subject, row.entry.subject);
    EXPECT_EQ(entry.author, row.entry.author);
    EXPECT_EQ(entry.rel_date, row.entry.rel_date);
  }
  // A CRLF line end and a last line without a newline still make two entries, one for each line.
  EXPECT_EQ(parse_log("a\x1f" "b\r\nc\x1f" "d").size(), 2u);
  EXPECT_TRUE(parse_log("").empty());
  // Zero is passed on as -n0, which asks git for no commits; it doesn't stand for a default. The
  // %x1f in the format is what makes git print the separators that parse_log_line splits at.
  EXPECT_EQ(log_args(0), (std::vector<std::string>{"log", "-n0", "--pretty=format:%h%x1f%s%x1f%an%x1f%ar"}));
}

TEST(BranchList, TrimsAndDropsEmptyLines) {
  // Blanks and the carriage return around "topic" go, and the empty line gives no entry. The
  // detached line is kept whole, so a caller sees it among the branch names.
  EXPECT_EQ(parse_branch_list("main\n  topic \r\n\n(HEAD detached at 1a2b3c4)\n"),
            (std::vector<std::string>{"main", "topic", "(HEAD detached at 1a2b3c4)"}));
  EXPECT_TRUE(parse_branch_list("").empty());
}

// Only the exact shell text "wsl" selects the WSL form; "WSL" and "wsl " don't match and give a
// plain git command, which ignores the distribution. An absent distribution drops the -d option,
// while an empty one is still passed as an empty argument. Each argument is its own element, so
// spaces and quotes in a path need no escaping.
TEST(CommandLines, HostAndWsl) {
  using Argv = std::vector<std::string>;
  struct Row {
    const char* why;
    // The initializers give the folder, the shell and the distribution, in that order.
    PaneLocation location;
    Argv argv;
  } rows[] = {
      {"host", {"/r", std::nullopt, "Ubuntu"}, {"git", "-C", "/r", "status"}},
      {"wsl without a distribution", {"/r", "wsl", std::nullopt}, {"wsl.exe", "--exec", "git", "-C", "/r", "status"}},
      {"an empty distribution is still passed", {"/r", "wsl", ""},
       {"wsl.exe", "-d", "", "--exec", "git", "-C", "/r", "status"}},
      {"upper case is host mode", {"/r", "WSL", "Ubuntu"}, {"git", "-C", "/r", "status"}},
      {"a trailing space is host mode", {"/r", "wsl ", "Ubuntu"}, {"git", "-C", "/r", "status"}},
      {"a path with spaces and quotes is one argument", {"/my \"repo\"", std::nullopt, std::nullopt},
       {"git", "-C", "/my \"repo\"", "status"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(git_command_line(row.location, {"status"}), row.argv);
  }
}

// A pane stored with the shell "wsl" on a machine without wsl.exe runs the
// local shell, so git and the CMake check read its folder here.
TEST(CommandLines, WslOnlyWhereWslExeIsOnThePath) {
  using Argv = std::vector<std::string>;
  // A scratch folder with an executable file named wsl.exe stands in for a machine that has WSL.
  // The tests below look for it through the search path given as a string, and don't change the
  // process's own PATH.
  testing::ScratchDir bin;
  std::ofstream(bin / "wsl.exe") << "#!/bin/sh\n";
  std::filesystem::permissions(bin / "wsl.exe", std::filesystem::perms::owner_all);
  const std::string with_wsl = bin.path().string() + ":/usr/bin:/bin";
  // The rows rely on there being no wsl.exe in these two system folders.
  const std::string without_wsl = "/usr/bin:/bin";
  struct Row {
    const char* why;
    PaneLocation location;
    Argv with_wsl_exe;
    Argv without_wsl_exe;
  } rows[] = {
      {"wsl without a distribution", {"/r", "wsl", std::nullopt},
       {"wsl.exe", "--exec", "git", "-C", "/r", "status"}, {"git", "-C", "/r", "status"}},
      {"wsl with a distribution", {"/r", "wsl", "Debian"},
       {"wsl.exe", "-d", "Debian", "--exec", "git", "-C", "/r", "status"}, {"git", "-C", "/r", "status"}},
      {"a local shell", {"/r", "bash", "Debian"}, {"git", "-C", "/r", "status"}, {"git", "-C", "/r", "status"}},
      {"upper case is host mode", {"/r", "WSL", "Debian"}, {"git", "-C", "/r", "status"},
       {"git", "-C", "/r", "status"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(git_command_line(reachable_location(row.location, with_wsl), {"status"}), row.with_wsl_exe);
    EXPECT_EQ(git_command_line(reachable_location(row.location, without_wsl), {"status"}), row.without_wsl_exe);
    // An empty search path finds no wsl.exe either, so the result is the same as for a path
    // without it.
    EXPECT_EQ(git_command_line(reachable_location(row.location, ""), {"status"}), row.without_wsl_exe);
  }

  testing::ScratchDir project;
  std::ofstream(project / "CMakeLists.txt") << "project(p)\n";
  PaneLocation stored{project.path().string(), "wsl", "Debian"};
  EXPECT_TRUE(detect_cmake(reachable_location(stored, without_wsl))) << "the folder's own CMakeLists.txt";
  // The folder "sub" was never created, so the check finds no project there; this shows it looks
  // in the pane's own folder and doesn't climb to the parent.
  EXPECT_FALSE(detect_cmake(reachable_location({(project / "sub").string(), "wsl", "Debian"}, without_wsl)));
  // When wsl.exe can be found the location stays a WSL one, and the CMake check goes through the
  // distribution instead of the local file system.
  EXPECT_TRUE(reachable_location(stored, with_wsl).wsl()) << "the probe runs inside the distribution";
}

// "top" makes a relative name count from the repository root, whatever folder git runs in, and
// "literal" turns off globbing, so "*" means the one file of that name. An absolute path gets only
// "literal", since it doesn't depend on the folder. The prefix also keeps "-f" from being read as
// an option.
TEST(CommandLines, FileNamesAreLiteralPathspecs) {
  struct Row {
    const char* path;
    const char* spec;
  } rows[] = {
      {"a b.txt", ":(top,literal)a b.txt"},
      {"*", ":(top,literal)*"},
      {"-f", ":(top,literal)-f"},
      {"/abs/file", ":(literal)/abs/file"},
      {"", ""},  // git refuses the empty pathspec; ":(top)" would mean the whole tree
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(literal_pathspec(row.path), row.spec);
  }
}

// Trailing slashes are removed before "/CMakeLists.txt" is added: "/home/u/p///" becomes
// "/home/u/p" and then "/home/u/p/CMakeLists.txt". The root "/" shrinks to nothing and so gives
// "/CMakeLists.txt", without a double slash.
TEST(CommandLines, WslCmakeProbe) {
  struct Row {
    const char* path;
    const char* file;
  } rows[] = {{"/home/u/p///", "/home/u/p/CMakeLists.txt"}, {"/", "/CMakeLists.txt"}, {"", "/CMakeLists.txt"},
              {"rel", "rel/CMakeLists.txt"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(wsl_cmake_file(row.path), row.file);
  }
  // The probe is a "test -f" run inside the distribution, so its exit status is the answer and
  // there is no output to parse.
  EXPECT_EQ(wsl_cmake_probe({"/p/", "wsl", "Deb"}),
            (std::vector<std::string>{"wsl.exe", "-d", "Deb", "--exec", "test", "-f", "/p/CMakeLists.txt"}));
}

// The exit status alone decides between success and error. Success returns the output with its
// trailing blank lines removed; failure returns the error output, or the output when the error
// output is blank. For code 1 with "On branch main\n" and " \n" the error text is therefore "On
// branch main".
TEST(RunOutcome, SuccessAndErrorTexts) {
  // ExitStatus holds an exit code or a signal number; this helper makes the first kind, and the
  // signal row fills in the second by hand.
  auto exited = [](int code) { return process::ExitStatus{code, std::nullopt}; };
  struct Row {
    const char* why;
    process::Captured run;
    GitOutcome outcome;
  } rows[] = {
      {"trailing blank lines go, leading spaces stay", {exited(0), "  first\n\n\n", ""}, "  first"},
      {"success ignores error output", {exited(0), "", "warning: x\n"}, ""},
      {"error output trimmed at both ends", {exited(128), "out", "\n fatal: not a git repository\n"},
       std::unexpected("fatal: not a git repository")},
      {"blank error output falls back to the output", {exited(1), "On branch main\n", " \n"},
       std::unexpected("On branch main")},
      {"both empty", {exited(1), "", ""}, std::unexpected("")},
      {"ended by a signal", {{std::nullopt, 9}, "", "killed"}, std::unexpected("killed")},
      {"invalid UTF-8 is replaced", {exited(0), "caf\xE9", ""}, "caf\xEF\xBF\xBD"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(outcome_of(row.run), row.outcome);
  }
  // ENOENT is error 2 on Linux, which is where the number in the expected text comes from.
  EXPECT_EQ(run_failure_text({process::SpawnStep::Lookup, ENOENT}),
            "couldn't run git: No such file or directory (os error 2)");
}

// With scopes the listing alternates scope and key, each ended by a NUL; without them it holds
// keys alone. The driver name is what lies between "filter." and the last dot: "filter.a.b.clean"
// gives "a.b", while "filter.bare" has no second dot and gives nothing. Names come out in order of
// first appearance, so the second "zap" adds no entry.
TEST(RepositoryFilterDrivers, OnlyTheRepositorysOwnAreTurnedOff) {
  using Names = std::vector<std::string>;
  struct Row {
    const char* why;
    std::string listing;
    bool with_scope;
    // An error instead of a list means git must not be run. Since -c splits its argument at the
    // first equals sign, a driver named "a=b" can't be overridden that way.
    std::expected<Names, std::string> drivers;
  } rows[] = {
      {"nothing listed", "", true, Names{}},
      {"the user's, the system's and the command line's stay",
       "global\0filter.lfs.clean\0system\0filter.sys.process\0command\0filter.cli.smudge\0"s, true, Names{}},
      {"local and worktree settings, each name once",
       "local\0filter.zap.clean\0worktree\0filter.tree.process\0local\0filter.zap.required\0"s, true,
       Names{"zap", "tree"}},
      {"a dotted name keeps its dots, a key without a setting is no driver",
       "local\0filter.a.b.clean\0local\0filter.bare\0"s, true, Names{"a.b"}},
      {"a scope git doesn't name is not trusted", "unknown\0filter.odd.clean\0"s, true, Names{"odd"}},
      {"an old git names no scopes: every driver is turned off", "filter.lfs.clean\0filter.zap.smudge\0"s, false,
       Names{"lfs", "zap"}},
      {"a name that -c would split", "local\0filter.a=b.clean\0"s, true,
       std::unexpected("refusing to run git here: the repository's config defines filter \"a=b\", whose name git "
                       "cannot be told to skip")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(repository_filter_drivers(row.listing, row.with_scope), row.drivers);
  }
}

// Some commands, such as push, report on standard error even when they succeed. On success the
// output is used unless it is blank, and only then the trimmed error output: " \n" with
// "Everything up-to-date\n" gives the latter. Failures are treated as by outcome_of.
TEST(RunOutcome, AReportingRunSaysWhatGitSaidOnStandardError) {
  auto exited = [](int code) { return process::ExitStatus{code, std::nullopt}; };
  struct Row {
    const char* why;
    process::Captured run;
    GitOutcome outcome;
  } rows[] = {
      {"nothing on the output: the error output, trimmed", {exited(0), " \n", "Everything up-to-date\n"},
       "Everything up-to-date"},
      {"every line of it", {exited(0), "", "To /r.git\n   a..b  main -> main\n"}, "To /r.git\n   a..b  main -> main"},
      {"the output wins when there is one", {exited(0), "out\n", "err\n"}, "out"},
      {"silent on both", {exited(0), "", ""}, ""},
      {"a failure as ever", {exited(1), "", "\n fatal: no upstream\n"}, std::unexpected("fatal: no upstream")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(reported_outcome_of(row.run), row.outcome);
  }
}

}  // namespace
}  // namespace zarn::git
