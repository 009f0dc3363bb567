// The process helper against real children: what the child receives (argv,
// environment, folder, descriptors, signals, session), how failures come
// back, and that every child is reaped exactly once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include "base/process/OsError.hpp"
#include "base/process/Process.hpp"
#include "base/process/SessionSignal.hpp"
#include "support/ProcFs.hpp"

namespace zarn::process {
namespace {

using testing::TempDir;
using namespace std::chrono_literals;

// A child that blocks on stdin until the pipe is closed, so /proc can be read.
// One line echoed back proves it has finished starting up (its start-up opens
// and closes files of its own).
struct Parked {
  Child child;
  UniqueFd input, output;
  explicit Parked(SpawnOptions options) {
    // Only the program, stdin and stdout are replaced. Whatever else the caller set, such as the
    // grouping, reaches the child, and that is what the tests look at.
    options.argv = {"cat"};
    options.in = Stdio::pipe();
    options.out = Stdio::pipe();
    auto started = spawn(options);
    EXPECT_TRUE(started.has_value()) << started.error().message();
    child = std::move(*started);
    input = child.take_stdin();
    output = child.take_stdout();
    char echoed[2] = {};
    EXPECT_EQ(::write(input.get(), "x\n", 2), 2);
    // Two bytes went in and two must come back, which `cat` can do only once it runs. After this,
    // /proc describes `cat` and no longer the process that was about to become it.
    EXPECT_EQ(::read(output.get(), echoed, 2), 2);
  }
  ~Parked() {
    // Closing the pipe has to come first: `cat` ends only at the end of its input, so waiting
    // before that would never return.
    input.reset();
    child.wait();
  }
};

TEST(OsErrorText, SpellsTheSystemMessageWithItsNumber) {
  EXPECT_EQ(os_error_text(EIO), "Input/output error (os error 5)");
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
}

TEST(Environment, ChangesApplyInOrderOverOurs) {
  ::setenv("ZARN_TEST_KEEP", "kept", 1);
  ::setenv("ZARN_TEST_DROP", "dropped", 1);
  // `true` starts from this process's own variables, and the list is applied from front to back:
  // nullopt removes a name, and of the two values for ZARN_TEST_ADDED the later "b" wins.
  auto env = build_environment(true, {{"ZARN_TEST_KEEP", "new"}, {"ZARN_TEST_DROP", std::nullopt},
                                      {"ZARN_TEST_ADDED", "a"}, {"ZARN_TEST_ADDED", "b"}});
  ASSERT_TRUE(env);
  EXPECT_EQ(environment_value(*env, "ZARN_TEST_KEEP"), "new");
  EXPECT_EQ(environment_value(*env, "ZARN_TEST_DROP"), std::nullopt);
  EXPECT_EQ(environment_value(*env, "ZARN_TEST_ADDED"), "b");
  EXPECT_EQ(env->back(), "ZARN_TEST_ADDED=b") << "a new name goes last, once";

  // Starting from nothing, an empty value still makes an entry, "ONLY="; only nullopt removes one.
  auto empty = build_environment(false, {{"ONLY", ""}});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, std::vector<std::string>{"ONLY="});
}

TEST(Environment, RejectsNamesAndValuesAChildCouldNotCarry) {
  // The lengths are given because a plain literal would end at the NUL. A name such as "A=B" with
  // the value "x" would reach the child as "A" with the value "B=x".
  const EnvChange bad[] = {{"", "x"}, {"A=B", "x"}, {std::string("A\0B", 3), "x"}, {"A", std::string("x\0y", 3)}};
  for (const auto& change : bad) {
    SCOPED_TRACE(change.name);
    auto env = build_environment(false, {change});
    ASSERT_FALSE(env);
    EXPECT_EQ(env.error(), EINVAL);
  }
}

TEST(FindProgram, TakesTheFirstExecutableRegularFile) {
  TempDir first, second;
  // The folder searched first holds a file of the right name that cannot be run, so the search
  // must go on to `second` instead of stopping at the first match.
  first.write("tool", "not executable");
  std::filesystem::create_directory(first.path() / "dir-tool");
  second.write_script("tool", "true\n");
  std::filesystem::create_directory(second.path() / "dir-tool");
  struct Row {
    const char* why;
    std::string name, path;
    std::optional<std::filesystem::path> found;
  } rows[] = {
      {"a non-executable file is skipped", "tool", first.path().string() + ":" + second.path().string(),
       second.path() / "tool"},
      {"empty entries are not the current folder", "tool", "::" + second.path().string(), second.path() / "tool"},
      {"a folder is not a program", "dir-tool", first.path().string() + ":" + second.path().string(), std::nullopt},
      {"a name with a slash is not searched", "./tool", second.path().string(), std::nullopt},
      {"absent everywhere", "zarn-no-such-tool", second.path().string(), std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(find_program(row.name, row.path), row.found);
  }
}

TEST(Spawn, FailuresNameTheStepAndLeaveNothingBehind) {
  TempDir dir;
  // Has a script's text but no execute permission, so the failure comes from the exec and not from
  // a missing file.
  auto plain = dir.write("plain", "#!/bin/sh\ntrue\n");
  struct Row {
    const char* why;
    SpawnOptions options;
    SpawnStep step;
    int error;
  } rows[] = {
      {"no program", {}, SpawnStep::Arguments, EINVAL},
      {"not on PATH", {.argv = {"zarn-no-such-program"}}, SpawnStep::Lookup, ENOENT},
      {"looked up on the child's PATH, not ours", {.argv = {"sh"}, .env = {{"PATH", dir.path().string()}}},
       SpawnStep::Lookup, ENOENT},
      {"a bad environment name", {.argv = {"true"}, .env = {{"A=B", "1"}}}, SpawnStep::Environment, EINVAL},
      {"a NUL inside an argument", {.argv = {"echo", std::string("a\0b", 3)}}, SpawnStep::Arguments, EINVAL},
      {"a missing folder", {.argv = {"true"}, .cwd = dir.path() / "missing"}, SpawnStep::Folder, ENOENT},
      {"a file without execute permission", {.argv = {plain.string()}}, SpawnStep::Exec, EACCES},
      {"a folder as the program", {.argv = {dir.path().string()}}, SpawnStep::Exec, EACCES},
  };
  // Taken once before all the rows, so a descriptor leaked by any of them shows in the count at
  // the end.
  auto fds_before = testing::own_fd_count();
  for (auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto result = spawn(row.options);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().step, row.step);
    EXPECT_EQ(result.error().error, row.error) << result.error().message();
  }
  EXPECT_EQ(testing::own_fd_count(), fds_before) << "a failed spawn leaks no descriptor";
  siginfo_t info{};
  // `waitid` gives -1 here only when this process has no child at all; a running or ended one
  // would give 0. WNOHANG keeps it from blocking, and WNOWAIT from reaping what it finds.
  EXPECT_EQ(::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT), -1) << "no unreaped child is left";
}

TEST(Spawn, ChildGetsOnlyItsStandardDescriptors) {
  int leaky = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(leaky, 0);
  {
    Parked parked({});
    // `leaky` is still open in this process at this point, so its absence from the child's set
    // shows that spawn closed it.
    EXPECT_EQ(testing::open_fds(parked.child.pid()), (std::set<int>{0, 1, 2}));
  }
  ::close(leaky);
}

TEST(Spawn, SignalDispositionsAndMaskAreReset) {
  struct sigaction ignore {}, previous {};
  // An ignored signal stays ignored across an exec, unlike one with a handler, and so does the
  // blocked mask. Both are set before the spawn so that the child would inherit them unless they
  // are reset.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  sigset_t usr1, old_mask;
  ::sigemptyset(&usr1);
  ::sigaddset(&usr1, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &usr1, &old_mask);
  {
    Parked parked({});
    // The field is a bit mask in 16 hexadecimal digits, one bit for each signal, so all zeros
    // means that none is ignored.
    EXPECT_EQ(testing::status_field(parked.child.pid(), "SigIgn"), "0000000000000000") << "SIGPIPE not ignored";
    EXPECT_EQ(testing::status_field(parked.child.pid(), "SigBlk"), "0000000000000000") << "nothing blocked";
  }
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGPIPE, &previous, nullptr);
}

TEST(Spawn, GroupingDecidesSessionAndProcessGroup) {
  const pid_t our_group = ::getpgrp();
  const pid_t our_session = ::getsid(0);
  struct Row {
    const char* why;
    Grouping grouping;
    bool own_group, own_session;
  } rows[] = {
      {"inherit stays with us", Grouping::Inherit, false, false},
      {"a new group in our session", Grouping::NewProcessGroup, true, false},
      {"a new session leads its own group", Grouping::NewSession, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    Parked parked({.grouping = row.grouping});
    pid_t pid = parked.child.pid();
    // Counted from the state as field 1, field 3 is the process group and field 4 the session. A
    // leader's group or session has the leader's own pid as its number.
    EXPECT_EQ(testing::stat_field(pid, 3), row.own_group ? pid : our_group);
    EXPECT_EQ(testing::stat_field(pid, 4), row.own_session ? pid : our_session);
  }
}

TEST(Spawn, ExitStatusIsReportedAndReapedOnce) {
  struct Row {
    const char* why;
    const char* script;
    // Exactly one of the two is set: `code` after a normal exit, `signal` when a signal ended the
    // child.
    std::optional<int> code, signal;
  } rows[] = {
      {"success", "exit 0", 0, std::nullopt},
      {"an exit code", "exit 3", 3, std::nullopt},
      {"killed by a signal", "kill -TERM $$", std::nullopt, SIGTERM},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto child = spawn({.argv = {"sh", "-c", row.script}});
    ASSERT_TRUE(child);
    pid_t pid = child->pid();
    auto status = child->wait();
    EXPECT_EQ(status.code, row.code);
    EXPECT_EQ(status.signal, row.signal);
    // Holds right after wait() with no polling, because wait() itself has reaped the child.
    EXPECT_TRUE(testing::process_gone(pid));
    EXPECT_FALSE(child->signal(SIGTERM)) << "a reaped child is never signalled";
    EXPECT_EQ(child->try_wait()->code, row.code) << "the status is kept after the reap";
  }
}

TEST(Spawn, WaitForGivesUpWhileTheChildRuns) {
  Parked parked({});
  // `cat` is blocked on a pipe that the fixture holds open, so the child is surely still running
  // when the 20 ms are over.
  EXPECT_FALSE(parked.child.wait_for(20ms));
  EXPECT_FALSE(parked.child.try_wait());
}

TEST(Spawn, DroppedChildIsReapedWhenItEnds) {
  pid_t pid;
  UniqueFd input;
  {
    auto child = spawn({.argv = {"cat"}, .in = Stdio::pipe(), .out = Stdio::null()});
    ASSERT_TRUE(child);
    pid = child->pid();
    // Taken out of the handle so that the pipe outlives it. Otherwise the child could end just
    // because its input closed when the handle was dropped.
    input = child->take_stdin();
  }
  EXPECT_NE(testing::process_state(pid), 0) << "dropping the handle does not stop the child";
  input.reset();  // cat ends at end of input
  // No handle is left to wait on, so the reaping happens elsewhere and the test has to poll for
  // it.
  EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(pid); })) << "no zombie stays";
}

TEST(Spawn, HangUpThenKillEndsAChildThatIgnoresTheHangUp) {
  struct Row {
    const char* why;
    const char* script;
  } rows[] = {
      {"dies on the hang-up", "echo ready; exec cat"},
      {"ignores it and is killed at the end of the grace", "trap '' HUP; echo ready; exec sleep 60"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // The test holds the input open, so `cat` cannot end by itself and only the hang-up can stop
    // it.
    auto child = spawn({.argv = {"sh", "-c", row.script}, .in = Stdio::pipe(), .out = Stdio::pipe()});
    ASSERT_TRUE(child);
    UniqueFd input = child->take_stdin();
    UniqueFd output = child->take_stdout();
    char ready[6] = {};
    // "ready" with its newline is 6 bytes, printed after the trap is set. Reading it first makes
    // sure the hang-up does not arrive before the trap; the ignored signal then stays ignored in
    // the `sleep` that replaces the shell.
    ASSERT_EQ(::read(output.get(), ready, 6), 6) << "the script runs before the hang-up";
    pid_t pid = child->pid();
    auto started = std::chrono::steady_clock::now();
    child->hang_up_then_kill();
    EXPECT_FALSE(*child) << "the handle gave the child away";
    EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(pid); }, 3s));
    // Covers the grace period too: the child that ignores the hang-up must also be gone within 2
    // s, although the polling would allow 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  }
}

TEST(SessionSignal, ReachesEveryMemberOfTheSessionAndNoOneElse) {
  // The leader starts a job and waits for it; the job is a member of the
  // leader's session, the bystander leads a session of its own.
  auto leader = spawn({.argv = {"sh", "-c", "sleep 300 & echo $!; wait"},
                       .grouping = Grouping::NewSession,
                       .out = Stdio::pipe()});
  ASSERT_TRUE(leader);
  UniqueFd output = leader->take_stdout();
  char text[32] = {};
  // One byte of the zeroed buffer is left unread, so the pid that the shell printed for its job
  // ends in a NUL for `atoi`.
  ASSERT_GT(::read(output.get(), text, sizeof text - 1), 0);
  pid_t job = std::atoi(text);
  Parked bystander({.grouping = Grouping::NewSession});

  // The leader has one job in its session, which gives the expected 1; the bystander's session is
  // not counted.
  EXPECT_EQ(signal_session_members(leader->pid(), SIGTERM), 1);
  EXPECT_TRUE(testing::eventually([&] {
    char state = testing::process_state(job);
    // The job is the shell's child and not ours, so it may stay a zombie until the shell reaps it;
    // both that and a vanished process count as ended.
    return state == 0 || state == 'Z';
  })) << "the job ended";
  EXPECT_TRUE(leader->wait_for(5s)) << "the leader's wait returned once its job ended";
  EXPECT_EQ(bystander.child.try_wait(), std::nullopt) << "another session is untouched";
}

TEST(Spawn, ArgumentsReachTheChildUninterpreted) {
  // `printf` uses its format again for each further argument, so four arguments give four pieces
  // ending in '|'. With no shell in between, the substitution, the star and the semicolon arrive
  // as plain text.
  auto result = run_capture({.argv = {"printf", "%s|", "$(echo hi)", "a b", "*", "; rm -rf x"}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->out, "$(echo hi)|a b|*|; rm -rf x|");
}

TEST(Spawn, EnvironmentFolderAndProgramComeFromTheOptions) {
  TempDir dir;
  // `${ZARN_GONE-unset}` prints "unset" only when the variable does not exist; an empty one would
  // print nothing. This tells a removed variable from an emptied one.
  dir.write_script("zarn-probe", "printf '%s|%s|%s|%s' \"$ZARN_SET\" \"${ZARN_GONE-unset}\" \"$PWD\" \"$0\"\n");
  ::setenv("ZARN_GONE", "present", 1);
  auto result = run_capture({.argv = {"zarn-probe"},
                             .cwd = dir.path(),
                             .env = {{"PATH", dir.path().string() + ":/usr/bin:/bin"},
                                     {"ZARN_SET", "value with spaces"},
                                     {"ZARN_GONE", std::nullopt}}});
  ASSERT_TRUE(result) << result.error().message();
  // `$0` is the full path although argv holds only "zarn-probe", which shows that the program was
  // found through the PATH given in the options.
  EXPECT_EQ(result->out, "value with spaces|unset|" + dir.path().string() + "|" + (dir.path() / "zarn-probe").string());
}

}  // namespace
}  // namespace zarn::process
