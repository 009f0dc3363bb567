// The terminal commands through the real dispatcher, with real shells on real
// terminals: which shell starts, what it inherits, input that the shell does
// not read, sizes, unknown ids, kills, and re-attaching a pane.
#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <thread>

#include "PtyTestSupport.hpp"
#include "pty/PtySessions.hpp"
#include "support/CallHarness.hpp"
#include "support/FakeChannel.hpp"
#include "support/ProcFs.hpp"
#include "pty/PtyCommands.hpp"

namespace zarn {
namespace {

using namespace std::chrono_literals;
using pty::PtySessions;
using testing::Answer;
using testing::FakeChannel;
using testing::TempDir;

// Runs the terminal commands against live shells and judges them by what a fake channel receives,
// what the process table shows and what the commands answer. Most tests go through one fixture: it
// starts a shell, attaches a channel, types into the terminal and waits for the output. The
// fixture records each session id and process id, so its teardown can kill the sessions and wait
// for their processes and threads. The shell-choice tests build a fresh session record per table
// row instead, with a made-up $SHELL and search path. The last fixture hands the shared one a
// session record whose terminals refuse to be resized.
std::string exe_of(pid_t pid) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// Matches may overlap, because the search resumes one byte after the last match began: "aa" is
// found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class Terminals : public ::testing::Test {
 protected:
  // A derived fixture can pass in its own session record, for example one with a different way to
  // open terminals. It must arrive here, because the body already hands the record to the
  // application state where the commands look it up.
  explicit Terminals(std::shared_ptr<PtySessions> record = std::make_shared<PtySessions>())
      : harness(home_paths()), sessions(std::move(record)) {
    harness.app().state().manage(sessions);
    harness.set_channels(&channels);
  }
  // Every session's threads end before the harness they report to goes away.
  ~Terminals() override {
    // The result is ignored because some tests have already killed their session or let its shell
    // exit.
    for (const auto& id : spawned) sessions->kill(id);
    // Waiting on the recorded process ids catches a shell that outlives its session, which the
    // session record alone could no longer show.
    for (pid_t pid : pids) EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(pid); })) << pid;
    EXPECT_TRUE(sessions->wait_for_threads(10s));
  }
  // Runs while the harness is being constructed, so it may only use members declared before the
  // harness.
  AppPaths home_paths() {
    AppPaths paths;
    paths.home_dir = home.path();
    return paths;
  }

  // A refused command comes back as an answer with its error text, so tests can check failures as
  // easily as results.
  Answer call(const std::string& name, json args = json::object()) { return *harness.call(table, name, args); }

  // Shells read their start-up files from a fresh home, so the machine's own
  // files neither slow nor change them.
  std::string spawn(json args) {
    // The arguments are a copy, so filling in the environment leaves the caller's table row as it
    // was. A HOME given by the test itself is kept.
    if (!args.contains("env")) args["env"] = json::object();
    if (!args["env"].contains("HOME")) args["env"]["HOME"] = home.path().string();
    auto answer = call("pty_spawn", args);
    EXPECT_TRUE(answer.ok) << answer.error();
    // The failed expectation above does not stop the test, so an unsuccessful spawn returns an
    // empty id and records nothing for the teardown.
    if (!answer.ok) return {};
    auto id = answer.value.get<std::string>();
    spawned.push_back(id);
    // The process id is looked up now, while the session exists; tests still need it after the
    // session has left the record.
    pids.push_back(testing::shell_pid(*sessions, id));
    return id;
  }
  // Using the same channel id twice is allowed: the second attach returns the newer channel, as a
  // page does when it attaches a pane again. The replay argument is left out unless wanted, so
  // ordinary attaches exercise its default.
  std::shared_ptr<FakeChannel> attach(const std::string& id, unsigned long long channel_id, bool replay = false) {
    json args = {{"id", id}, {"channel", "__zarnChannel__:" + std::to_string(channel_id)}};
    if (replay) args["replay"] = true;
    auto answer = call("pty_attach_stream", args);
    EXPECT_TRUE(answer.ok) << answer.error();
    return channels.last(channel_id);
  }
  // A failed assertion here returns only from this helper; the calling test carries on.
  void type(const std::string& id, const std::string& text) {
    auto answer = call("pty_write", {{"id", id}, {"data", text}});
    ASSERT_TRUE(answer.ok) << answer.error();
  }

  // Must stay the first member: the constructor builds the harness from this folder's path, and
  // members are initialised in the order they are declared.
  TempDir home;
  testing::CallHarness harness;
  std::shared_ptr<PtySessions> sessions;
  testing::FakeChannelFactory channels;
  CommandTable table{{pty_commands()}};
  std::vector<std::string> spawned;
  std::vector<pid_t> pids;
};

TEST_F(Terminals, ShellSeesItsEnvironmentAndFolder) {
  TempDir work;
  // The expected text has the form [TERM|COLORTERM|ZARN_X|folder], so an unset ZARN_X leaves two
  // bars side by side. The terminal also echoes the typed command, but with the variable names
  // unexpanded, so only the shell's real output can match.
  struct Row {
    const char* why;
    json args;
    std::string expected;
  } rows[] = {
      {"defaults: our terminal type, the home folder", {{"shell", "bash"}},
       "[xterm-256color|truecolor||" + home.path().string() + "]"},
      {"env wins over the terminal type; cwd is used",
       {{"shell", "bash"}, {"cwd", work.path().string()}, {"env", {{"TERM", "dumb"}, {"ZARN_X", "1"}}}},
       "[dumb|truecolor|1|" + work.path().string() + "]"},
      {"a cwd that is not a folder gives home",
       {{"shell", "bash"}, {"cwd", (work.path() / "missing").string()}, {"distro", "Ubuntu"}},
       "[xterm-256color|truecolor||" + home.path().string() + "]"},
  };
  unsigned long long channel_id = 1;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto id = spawn(row.args);
    auto channel = attach(id, channel_id++);
    type(id, "echo \"[$TERM|$COLORTERM|$ZARN_X|$(pwd)]\"\n");
    EXPECT_TRUE(channel->wait_contains(row.expected)) << channel->text();
  }
}

TEST_F(Terminals, UnknownIdsAreRefusedByEveryCommand) {
  struct Row {
    const char* command;
    json args;
  } rows[] = {
      {"pty_write", {{"id", "nope"}, {"data", "x"}}},
      {"pty_resize", {{"id", "nope"}, {"cols", 80}, {"rows", 24}}},
      {"pty_kill", {{"id", "nope"}}},
      {"pty_pause", {{"id", "nope"}}},
      {"pty_resume", {{"id", "nope"}}},
      {"pty_get_scrollback", {{"id", "nope"}, {"tail", 10}}},
      {"pty_attach_stream", {{"id", "nope"}, {"channel", "__zarnChannel__:9"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    auto answer = call(row.command, row.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error(), "pty not found: nope");
  }
  // A session that had kept the refused channel would raise this count to three.
  EXPECT_EQ(channels.last(9).use_count(), 2) << "only the factory and this test still hold the refused channel";
  EXPECT_EQ(call("pty_list").value, json::array());
  EXPECT_EQ(call("wsl_list").value, json::array());
}

TEST_F(Terminals, BadArgumentsChangeNothing) {
  auto id = spawn({{"shell", "sh"}});
  // A size must fit in 16 bits, so 70000 is above the largest value, 65535. The folder with a NUL
  // is built with an explicit length of 13 (4 for "/tmp", 1 for the NUL, 8 for "/missing");
  // without it the string would end after "/tmp" and the row would test a valid folder.
  struct Row {
    const char* why;
    const char* command;
    json args;
    const char* starts;
  } rows[] = {
      {"a size beyond 16 bits", "pty_resize", {{"id", id}, {"cols", 70000}, {"rows", 24}},
       "invalid args `cols` for command `pty_resize`: invalid value"},
      {"a negative size", "pty_resize", {{"id", id}, {"cols", 80}, {"rows", -1}},
       "invalid args `rows` for command `pty_resize`: invalid value"},
      {"replay that is not a boolean", "pty_attach_stream",
       {{"id", id}, {"channel", "__zarnChannel__:3"}, {"replay", "yes"}},
       "invalid args `replay` for command `pty_attach_stream`: invalid type"},
      {"a non-text env value", "pty_spawn", {{"shell", "sh"}, {"env", {{"A", 1}}}},
       "invalid args `env` for command `pty_spawn`: invalid type"},
      {"a NUL inside the folder, which would be cut there", "pty_spawn",
       {{"shell", "sh"}, {"cwd", std::string("/tmp\0/missing", 13)}},
       "invalid args `cwd` for command `pty_spawn`: path contained an unexpected NUL byte"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    auto answer = call(row.command, row.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.error().starts_with(row.starts)) << answer.error();
  }
  // Still exactly one session at its starting size: the refused resizes left no trace and the
  // refused spawns added nothing.
  EXPECT_EQ(call("pty_list").value,
            json::parse(R"([{"cols":100,"id":")" + id + R"(","program":"sh","rows":30}])"));
}

TEST_F(Terminals, ResizeReachesTheShell) {
  auto id = spawn({{"shell", "bash"}});
  auto channel = attach(id, 1);
  EXPECT_EQ(call("pty_list").value[0]["cols"], 100);
  ASSERT_TRUE(call("pty_resize", {{"id", id}, {"cols", 123}, {"rows", 45}}).ok);
  type(id, "stty size\n");
  // stty prints rows before columns, the reverse of the order in the request above. The terminal
  // turns the newline into a carriage return and newline.
  EXPECT_TRUE(channel->wait_contains("45 123\r\n")) << channel->text();
  auto listed = call("pty_list").value[0];
  EXPECT_EQ(listed["cols"], 123);
  EXPECT_EQ(listed["rows"], 45);
}

TEST_F(Terminals, InputTheShellDoesNotReadNeverBlocksTheCaller) {
  TempDir out;
  auto file = out.path() / "typed";
  auto id = spawn({{"shell", "sh"}});
  auto channel = attach(id, 1);
  // Turning off line mode and echo lets the bytes pass to cat unedited and keeps them out of the
  // output. The sum is there because the echoed command shows "$((6*7))-ready"; "42-ready" can
  // only appear once the shell has run stty.
  type(id, "stty -icanon -echo; echo $((6*7))-ready; exec cat > " + file.string() + "\n");
  ASSERT_TRUE(channel->wait_contains("42-ready"));
  std::string data;
  // Numbered rows make a lost, repeated or swapped piece visible when the file is compared.
  for (int i = 0; data.size() < 200000; ++i) data += "row " + std::to_string(i) + "\n";
  auto started = std::chrono::steady_clock::now();
  // Two calls rather than one, so that order is also checked across separate writes.
  type(id, data.substr(0, 100000));
  type(id, data.substr(100000));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "the writes were queued, not waited for";
  EXPECT_TRUE(testing::eventually([&] { return testing::read_text(file) == data; }, 10s)) << "all of it, in order";

  auto stuck = spawn({{"shell", "sh"}});
  type(stuck, "sleep 30\n");
  started = std::chrono::steady_clock::now();
  type(stuck, data);  // nobody reads: the terminal fills after a few KiB
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

TEST_F(Terminals, KillLeavesNoProcessThreadOrDescriptor) {
  // Both baselines are taken before the first spawn, because the end of the test expects exactly
  // these numbers again.
  auto threads_before = testing::own_thread_count();
  auto fds_before = testing::own_fd_count();
  auto id = spawn({{"shell", "bash"}});
  auto stubborn = spawn({{"shell", "bash"}});
  auto channel = attach(id, 1);
  auto stubborn_channel = attach(stubborn, 2);
  // A job the shell disowned holds the terminal open and is not hung up by the shell.
  type(id, "sleep 300 & disown; echo \"bg:$!:\"\n");
  std::smatch found;
  // The closing colon makes sure the whole number has arrived; without it, output cut in the
  // middle of the digits would match with a shortened process id. The echoed command holds "$!"
  // instead of digits and so does not match.
  const std::regex job_line("bg:([0-9]+):");
  ASSERT_TRUE(channel->wait_for_text([&](const std::string& t) { return std::regex_search(t, job_line); }));
  // The match results point into the searched string, so the text needs a variable that outlives
  // them.
  auto text = channel->text();
  std::regex_search(text, found, job_line);
  pid_t job = std::stoi(found[1]);
  // This shell ignores the hang-up signal, so a kill that relied on that signal alone would leave
  // it running. The wait below ensures the trap is in place before the kill.
  type(stubborn, "trap '' HUP; echo $((6*7))-trapped\n");
  ASSERT_TRUE(stubborn_channel->wait_contains("42-trapped"));

  for (const auto& session : {id, stubborn}) {
    SCOPED_TRACE(session);
    EXPECT_TRUE(call("pty_kill", {{"id", session}}).ok);
    // The id is refused as soon as the first kill returns, while the processes and threads may
    // take longer to end and are polled for below.
    EXPECT_EQ(call("pty_kill", {{"id", session}}).error(), "pty not found: " + session);
  }
  EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(job); })) << "the disowned job ended";
  for (pid_t pid : pids) EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(pid); })) << pid;
  EXPECT_TRUE(testing::eventually([&] { return testing::own_thread_count() == threads_before; }))
      << testing::own_thread_count() << " threads, " << threads_before << " before";
  EXPECT_TRUE(testing::eventually([&] { return testing::own_fd_count() == fds_before; }));
  EXPECT_EQ(call("pty_list").value, json::array());
}

TEST_F(Terminals, AShellThatExitsEndsItsSessionAndIsReaped) {
  auto id = spawn({{"shell", "sh"}});
  bool ended = false;
  // Only an exit event with a null payload counts as the end.
  harness.app().events().listen("pty:" + id + ":exit", [&](const json& payload) { ended = payload.is_null(); });
  type(id, "exit\n");
  EXPECT_TRUE(harness.main().run_until([&] { return ended; }));
  // The session has left the list by the time its exit event is seen, so a listener never finds it
  // there.
  EXPECT_EQ(call("pty_list").value, json::array());
  EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(pids.back()); })) << "no zombie";
  EXPECT_EQ(call("pty_write", {{"id", id}, {"data", "x"}}).error(), "pty not found: " + id);
}

TEST_F(Terminals, ReattachingShowsEveryLineOnce) {
  auto id = spawn({{"shell", "bash"}});
  auto first = attach(id, 1);
  type(id, "echo $((1+1))-one\n");
  ASSERT_TRUE(first->wait_contains("2-one\r\n"));
  first->set_failing(true);  // the pane went away
  type(id, "echo $((2+2))-two\n");
  // One more attempt than there are delivered messages means a send has failed. With three
  // messages delivered, this waits for the fourth attempt.
  ASSERT_TRUE(first->wait_for_attempts(first->messages().size() + 1));

  auto again = attach(id, 1, true);
  type(id, "echo $((3+3))-three\n");
  ASSERT_TRUE(again->wait_contains("6-three\r\n"));
  // The sums keep the echoed commands out of the count: the typed line reads "$((1+1))-one", and
  // only the output reads "2-one".
  for (const char* line : {"2-one\r\n", "4-two\r\n", "6-three\r\n"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(count_of(again->text(), line), 1u);
  }
  // The scrollback is fetched anew on each check, since the shell's next prompt may still be on
  // its way to either side.
  EXPECT_TRUE(again->wait_for_text([&](const std::string& t) {
    return t == call("pty_get_scrollback", {{"id", id}}).value.get<std::string>();
  })) << "the pane holds exactly the scrollback, in order";
}

TEST_F(Terminals, OutputBeyondTheScrollbackCapIsDeliveredWhole) {
  auto id = spawn({{"shell", "sh"}});
  auto channel = attach(id, 1);
  // Produces 300000 letters, more than the 262144 bytes the scrollback may hold, so the channel
  // must receive output that the scrollback has already dropped.
  type(id, "head -c 300000 /dev/zero | tr '\\0' x; echo; echo $((6*7))-done\n");
  ASSERT_TRUE(channel->wait_contains("42-done\r\n", 20s));
  auto text = channel->text();
  EXPECT_EQ(count_of(text, "x"), 300000u + 1) << "every byte once (plus the x of the typed command)";
  auto scrollback = call("pty_get_scrollback", {{"id", id}}).value.get<std::string>();
  EXPECT_LE(scrollback.size(), 262144u);
  // Cuts just after the marker, whose text and line ending are 9 bytes long. The two texts are
  // taken at different moments, and a prompt arriving in between would otherwise make them differ.
  auto through_marker = [](const std::string& t) { return t.substr(0, t.find("42-done\r\n") + 9); };
  EXPECT_TRUE(through_marker(text).ends_with(through_marker(scrollback))) << "the scrollback is the newest output";
}

// Which program starts for a shell name, looked at in the process table.
TEST(ShellChoice, NamesPickTheProgram) {
  TempDir fake;
  fake.write_script("pwsh", "exec /bin/sleep 600\n");
  const std::string with_pwsh = fake.path().string();
  // The search path is the one our side looks through for pwsh, while a PATH inside env belongs to
  // the child. An expected value that starts with a slash is the running program with links
  // resolved, which is why sh appears as dash; anything else is the error text.
  struct Row {
    const char* why;
    std::string shell;
    std::optional<std::string> shell_variable;
    std::string search_path;
    json env;
    std::string exe;  // what runs, or the error text
    std::string program = {};  // what pty_list says runs
  } rows[] = {
      {"bash by name", "bash", std::nullopt, "/usr/bin", nullptr, "/usr/bin/bash", "bash"},
      {"sh by name", "sh", std::nullopt, "/usr/bin", nullptr, "/usr/bin/dash", "sh"},
      {"zsh missing from the child's PATH", "zsh", std::nullopt, "/usr/bin", {{"PATH", with_pwsh}},
       "spawn error: spawning shell"},
      {"names are case-sensitive", "PowerShell", std::nullopt, "/usr/bin", nullptr,
       "spawn error: unsupported shell: PowerShell"},
      {"the user's own shell is $SHELL", "local", "/bin/sh", "/usr/bin", nullptr, "/usr/bin/dash", "sh"},
      {"the user's own shell is never pwsh", "local", std::nullopt, with_pwsh, {{"PATH", with_pwsh + ":/usr/bin:/bin"}},
       "/usr/bin/bash", "bash"},
      {"cmd starts $SHELL", "cmd", "/bin/sh", "/usr/bin", nullptr, "/usr/bin/dash", "sh"},
      {"a blank $SHELL gives bash", "wsl", "   ", "/usr/bin", nullptr, "/usr/bin/bash", "bash"},
      {"no $SHELL gives bash", "powershell", std::nullopt, "/usr/bin", nullptr, "/usr/bin/bash", "bash"},
      {"invalid UTF-8 in $SHELL gives bash", "cmd", "/bin/\xFFsh", "/usr/bin", nullptr, "/usr/bin/bash", "bash"},
      {"pwsh absent goes on like cmd", "pwsh", "/bin/sh", "/usr/bin", nullptr, "/usr/bin/dash", "sh"},
      {"pwsh found on our PATH", "pwsh", "/bin/sh", with_pwsh, {{"PATH", with_pwsh + ":/usr/bin:/bin"}},
       "/usr/bin/sleep", "pwsh"},
      {"an env name a shell cannot carry", "sh", std::nullopt, "/usr/bin", {{"A=B", "1"}},
       "spawn error: spawning shell"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // The variable and search path are passed in as values, so the rows need not alter the test
    // process's own environment.
    auto sessions = std::make_shared<PtySessions>(pty::open_pty, pty::ShellSurroundings{row.shell_variable, row.search_path});
    testing::CallHarness harness;
    harness.app().state().manage(sessions);
    CommandTable table{{pty_commands()}};
    json args = {{"shell", row.shell}};
    // A null env leaves the argument out altogether, which differs from sending an empty object.
    if (!row.env.is_null()) args["env"] = row.env;
    auto answer = *harness.call(table, "pty_spawn", args);
    if (!row.exe.starts_with("/")) {
      EXPECT_FALSE(answer.ok);
      EXPECT_EQ(answer.error(), row.exe);
      EXPECT_EQ(sessions->count(), 0u) << "a failed spawn leaves no session";
      continue;
    }
    ASSERT_TRUE(answer.ok) << answer.error();
    auto id = answer.value.get<std::string>();
    EXPECT_EQ(id.size(), 36u);
    pid_t pid = testing::shell_pid(*sessions, id);
    // Polled because a new child shows another program until it has executed the shell, and the
    // pwsh script first runs as its interpreter before it becomes sleep.
    EXPECT_TRUE(testing::eventually([&] { return exe_of(pid) == row.exe; })) << exe_of(pid);
    EXPECT_EQ(harness.call(table, "pty_list")->value[0]["program"], row.program);
    sessions->kill(id);
    EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(pid); }));
    EXPECT_TRUE(sessions->wait_for_threads(10s)) << "its exit notice went out before the harness goes";
  }
}

// What the panes' labels name: the user's shell by its program name, and pwsh
// only where one is on our PATH. It agrees with the program a "local" pane
// starts (the table above).
TEST(ShellChoice, LocalShellsNameWhatRuns) {
  TempDir fake;
  fake.write_script("pwsh", "exit 0\n");
  const std::string with_pwsh = fake.path().string() + ":/usr/bin";
  // The label is the last part of the path, so "/usr/bin/zsh" gives "zsh" and a bare "fish" stays
  // as it is. An unset or blank variable gives "bash".
  struct Row {
    std::optional<std::string> shell_variable;
    std::string search_path;
    std::string local;
    bool pwsh;
  } rows[] = {
      {"/usr/bin/zsh", "/usr/bin", "zsh", false},
      {"/bin/bash", with_pwsh, "bash", true},
      {std::nullopt, "/usr/bin", "bash", false},
      {"  ", with_pwsh, "bash", true},
      {"fish", "/usr/bin", "fish", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shell_variable.value_or("(unset)") + " on " + row.search_path);
    auto sessions = std::make_shared<PtySessions>(pty::open_pty, pty::ShellSurroundings{row.shell_variable, row.search_path});
    testing::CallHarness harness;
    harness.app().state().manage(sessions);
    CommandTable table{{pty_commands()}};
    auto answer = *harness.call(table, "local_shells");
    ASSERT_TRUE(answer.ok) << answer.error();
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(answer.value, (json{{"local", row.local}, {"pwsh", row.pwsh}}));
  }
}

// A terminal whose size change is refused.
class RefusingMaster final : public pty::PtyMaster {
 public:
  // Everything but the size change is passed on to the real terminal, so the shell starts and runs
  // normally.
  explicit RefusingMaster(std::shared_ptr<pty::PtyMaster> real) : real_(std::move(real)) {}
  int fd() const override { return real_->fd(); }
  ssize_t read(std::span<std::uint8_t> into) override { return real_->read(into); }
  ssize_t write(std::span<const std::uint8_t> bytes) override { return real_->write(bytes); }
  // The real terminal is not touched; the text given here is what the command later reports after
  // "io error: ".
  std::expected<void, std::string> resize(pty::PtySize) override { return std::unexpected("Inappropriate ioctl"); }

 private:
  std::shared_ptr<pty::PtyMaster> real_;
};

class RefusedResize : public Terminals {
 protected:
  RefusedResize()
      : Terminals(std::make_shared<PtySessions>([](pty::PtySize size) -> std::expected<pty::PtyPair, int> {
          auto pair = pty::open_pty(size);
          // The wrapper takes its share of the real terminal before the pair's own pointer is
          // replaced, so the terminal stays open. If opening failed, the error is returned
          // unchanged.
          if (pair) pair->master = std::make_shared<RefusingMaster>(pair->master);
          return pair;
        })) {}
};

TEST_F(RefusedResize, KeepsTheOldSize) {
  auto id = spawn({{"shell", "sh"}});
  auto answer = call("pty_resize", {{"id", id}, {"cols", 80}, {"rows", 24}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error(), "io error: Inappropriate ioctl");
  // The listed size must follow the terminal: a refused change to 80 by 24 leaves the starting 100
  // by 30.
  EXPECT_EQ(call("pty_list").value[0]["cols"], 100);
  EXPECT_EQ(call("pty_list").value[0]["rows"], 30);
}

}  // namespace
}  // namespace zarn
